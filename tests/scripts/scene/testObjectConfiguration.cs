// Configuration datablocks and the persistent fields of a scene object as a game uses them: a
// configuration applies only what differs from the default configuration, an object written to a
// script file writes only what differs from its configuration, and executing that file into a
// fresh scene gives the same object back.
exec("../lib/check.cs");

// Every field this test compares, in the order the object declares them.
$ConfigFields = "Paused Visible Position Size Rotation AutoRotation FlipX FlipY SortPoint Layer GraphGroup"
   SPC "MountRotation AutoMountRotation CollisionPolyScale CollisionCircleScale CollisionMaxIterations"
   SPC "CollisionDetectionMode CollisionResponseMode CollisionCircleSuperscribed CollisionPolyList"
   SPC "ConstantForce ConstantForceGravitic ForceScale Immovable ForwardOnly AutoMassInertia Mass Inertia"
   SPC "Density Friction Restitution Damping LinearVelocity AngularVelocity MinLinearVelocity"
   SPC "MaxLinearVelocity MinAngularVelocity MaxAngularVelocity config";

function fieldsOf(%object)
{
   %text = "";
   for (%i = 0; %i < getWordCount($ConfigFields); %i++)
   {
      %field = getWord($ConfigFields, %i);
      %text = %text @ %field @ "=" @ %object.getFieldValue(%field) @ ";";
   }
   return %text;
}

datablock z2dSceneObjectDatablock(DefaultConfig) { Visible = true; };
datablock z2dSceneObjectDatablock(SameAsDefault) { Mood = "calm"; };
datablock z2dSceneObjectDatablock(ShipConfig)
{
   Size = "4 6";
   Friction = 0.5;
   Restitution = 0.25;
   CollisionDetectionMode = "CIRCLE";
   CollisionPolyList = "0 -1 1 1 -1 1";
   Layer = 3;
   AutoMassInertia = false;
   Mass = 7;
   Speed = 12;
};

%graph = new z2dSceneGraph();
%plain = new z2dSceneObject();
%graph.addToScene(%plain);

// ---- the default configuration ---------------------------------------------------------------------
setDefaultSceneObjectDatablock(%graph);
checkEqual("a scene graph is no default configuration", %plain.getConfigDatablock(), "");
setDefaultSceneObjectDatablock(DefaultConfig);

%same = new z2dSceneObject() { scenegraph = %graph; };
checkEqual("the scenegraph field joins the named graph", %same.getSceneGraph(), %graph.getId());
%before = fieldsOf(%same);
%same.setConfigDatablock(SameAsDefault);
checkEqual("values equal to the default's change nothing", fieldsOf(%same),
   strreplace(%before, "config=;", "config=SameAsDefault;"));
checkEqual("its dynamic fields are copied", %same.Mood, "calm");
checkEqual("and the object is configured", %same.getConfigDatablock(), "SameAsDefault");
%same.setConfigDatablock("none");
checkEqual("NONE in any case removes the configuration", %same.getConfigDatablock(), "");

// ---- applying ----------------------------------------------------------------------------------------
%ship = new z2dSceneObject(Ship) { scenegraph = %graph; config = ShipConfig; };
checkEqual("config field applies", Ship.getConfigDatablock(), "ShipConfig");
checkEqual("size", Ship.getSize(), "4.000000 6.000000");
checkEqual("friction", Ship.getFriction(), 0.5);
checkEqual("restitution", Ship.getRestitution(), 0.25);
checkEqual("detection", Ship.getCollisionDetection(), "CIRCLE");
checkEqual("polygon", Ship.getCollisionPolyCount(), 3);
checkEqual("layer", Ship.getLayer(), 3);
checkEqual("mass, applied after auto mass and inertia went off", Ship.getMass(), 7);
checkEqual("dynamic field", Ship.Speed, 12);

// Values of the object's own on top of its configuration.
Ship.setPosition("3 -4");
Ship.setRotation(30);
Ship.setLinearVelocity(5, 0);
Ship.setDamping(0.125);
Ship.setCollisionPolyScale(0.5, 0.75);
Ship.setConstantForce("0 9.5", true);
Ship.setFlipX(true);
Ship.setMinAngularVelocity(2);
Ship.Cargo = "ore";
%shipFields = fieldsOf(Ship);

// ---- writing -------------------------------------------------------------------------------------------
%file = "saved/configuredShip.cs";
checkTrue("save", Ship.save(%file));
%reader = new FileObject();
checkTrue("the saved file reads", %reader.openForRead(%file));
%written = "";
while (!%reader.isEOF())
   %written = %written @ %reader.readLine() @ "\n";
%reader.close();
%reader.delete();
checkTrue("the configuration is written", strstr(%written, "config = \"ShipConfig\";") >= 0);
checkTrue("a changed value is written", strstr(%written, "Position = ") >= 0);
checkEqual("values the configuration gives are left out", strstr(%written, "Friction = "), -1);
checkEqual("the scene graph is never written", strstr(%written, "scenegraph"), -1);
checkEqual("the configuration's dynamic fields are left out", strstr(%written, "Speed = "), -1);
checkTrue("the object's own dynamic fields are written", strstr(%written, "Cargo = ") >= 0);

// ---- executing it into a fresh scene ----------------------------------------------------------------------
Ship.delete();
%graph.delete();
%fresh = new z2dSceneGraph();
z2dBeginScene(%fresh);
checkTrue("exec", exec(%file));
z2dEndScene();
checkTrue("the object is back", isObject(Ship));
checkEqual("in the fresh scene", Ship.getSceneGraph(), %fresh.getId());
checkEqual("with every field", fieldsOf(Ship), %shipFields);
checkEqual("with the configuration's dynamic field", Ship.Speed, 12);
checkEqual("and its own", Ship.Cargo, "ore");

// ---- mass and inertia while they are computed ---------------------------------------------------------------
%auto = new z2dSceneObject() { Mass = 50; Density = 2; };
%file = "saved/autoMass.cs";
checkTrue("save computed", %auto.save(%file));
%reader = new FileObject();
%reader.openForRead(%file);
%written = "";
while (!%reader.isEOF())
   %written = %written @ %reader.readLine() @ "\n";
%reader.close();
%reader.delete();
checkEqual("mass is not written while computed", strstr(%written, "Mass = "), -1);
checkEqual("inertia is not written while computed", strstr(%written, "Inertia = "), -1);
checkTrue("density is", strstr(%written, "Density = ") >= 0);

// ---- a deleted configuration -----------------------------------------------------------------------------
ShipConfig.delete();
checkEqual("a deleted configuration leaves the object unconfigured", Ship.getConfigDatablock(), "");
checkEqual("and its config field empty", Ship.config, "");
DefaultConfig.delete();
checkTrue("writing without any configuration still works", Ship.save("saved/unconfigured.cs"));
Ship.setConfigDatablock(ShipConfig);
checkEqual("a name that is no configuration records none", Ship.getConfigDatablock(), "");

checkDone();
