// The test game's own net objects, linked only into zemora_netgame: NetFileTestObject, a
// ghost-always object that names a file its ghost needs, and NetSpriteTestObject, which mirrors
// one sprite of the server's scene onto a sprite of each client's scene, a game-like payload for
// the process tests and the load benchmark.

#include "scene/sceneGraph.h"
#include "scene/kinds/staticSprite.h"
#include "console/console.h"
#include "console/consoleTypes.h"
#include "core/bitStream.h"
#include "core/resManager.h"
#include "core/stringTable.h"
#include "net/netConnection.h"
#include "net/netObject.h"
#include "sim/simManager.h"

#include <algorithm>
#include <cmath>
#include <vector>

/// Always in scope; its ghost registers only when the resource manager finds "fileName".
class NetFileTestObject : public NetObject
{
   typedef NetObject Parent;

public:
   NetFileTestObject()
   {
      mNetFlags = Ghostable | ScopeAlways;
      mFileName = StringTable->insert("");
   }
   DECLARE_CONOBJECT(NetFileTestObject);

   static void registerPersistentFields()
   {
      Parent::registerPersistentFields();
      addField("fileName", TypeString, Offset(mFileName, NetFileTestObject));
   }

   bool onAdd() override
   {
      if (isGhost() && !ResourceManager::find(mFileName))
         return false;
      return Parent::onAdd();
   }
   U32 packUpdate(NetConnection*, U32, BitStream* stream) override
   {
      stream->writeString(mFileName);
      return 0;
   }
   void unpackUpdate(NetConnection*, BitStream* stream) override
   {
      char name[256];
      stream->readString(name);
      if (stream->isValid())
         mFileName = StringTable->insert(name);
   }

private:
   const char* mFileName;
};
IMPLEMENT_CO_NETOBJECT_V1(NetFileTestObject);

/// On the server it follows a sprite ("sprite") and sends its position and rotation, one state bit
/// each, when syncNetSprites finds them changed; its ghost moves a sprite of its own in the scene
/// graph named by $NetGame::clientScene.
class NetSpriteTestObject : public NetObject
{
   typedef NetObject Parent;

public:
   enum StateBits : U32
   {
      PositionBit = 1,
      RotationBit = 2,
   };

   NetSpriteTestObject() { mNetFlags = Ghostable | ScopeAlways; }
   DECLARE_CONOBJECT(NetSpriteTestObject);

   static void registerPersistentFields()
   {
      Parent::registerPersistentFields();
      addField("sprite", TypeS32, Offset(mSpriteId, NetSpriteTestObject));
   }

   bool onAdd() override
   {
      if (!Parent::onAdd())
         return false;
      if (isGhost())
      {
         z2dSceneGraph* scene = nullptr;
         z2dStaticSprite* sprite = new z2dStaticSprite;
         if (!sprite->registerObject())
         {
            delete sprite;
            return true;
         }
         mOwnSprite = sprite;
         if (Sim::findObject(Con::getVariable("$NetGame::clientScene"), scene) && scene)
            scene->addToScene(sprite);
         applyToSprite();
      }
      else
         gServerSprites.push_back(this);
      return true;
   }
   void onRemove() override
   {
      gServerSprites.erase(std::remove(gServerSprites.begin(), gServerSprites.end(), this), gServerSprites.end());
      if (z2dSceneObject* sprite = mOwnSprite.get())
         sprite->deleteObject();
      Parent::onRemove();
   }

   /// Marks what changed on the followed sprite since the last look.
   void sync()
   {
      z2dSceneObject* sprite = nullptr;
      if (!Sim::findObject(SimObjectId(mSpriteId), sprite) || !sprite)
         return;
      const Point2F& position = sprite->getPhysics().getPosition();
      const F32 rotation = sprite->getPhysics().getRotation();
      if (position.x != mPosition.x || position.y != mPosition.y)
      {
         mPosition = position;
         markDirty(PositionBit);
      }
      if (rotation != mRotation)
      {
         mRotation = rotation;
         markDirty(RotationBit);
      }
   }
   static void syncAll()
   {
      for (NetSpriteTestObject* object : gServerSprites)
         object->sync();
   }

   U32 packUpdate(NetConnection*, U32 mask, BitStream* stream) override
   {
      if (stream->writeFlag(mask & PositionBit))
      {
         stream->write(mPosition.x);
         stream->write(mPosition.y);
      }
      if (stream->writeFlag(mask & RotationBit))
         stream->write(mRotation);
      return 0;
   }
   void unpackUpdate(NetConnection*, BitStream* stream) override
   {
      if (stream->readFlag())
      {
         stream->read(&mPosition.x);
         stream->read(&mPosition.y);
      }
      if (stream->readFlag())
         stream->read(&mRotation);
      gUpdatesReceived++;
      applyToSprite();
   }

   z2dSceneObject* getOwnSprite() const { return mOwnSprite.get(); }
   static S32 gUpdatesReceived;

private:
   void applyToSprite()
   {
      if (z2dSceneObject* sprite = mOwnSprite.get())
      {
         sprite->setPosition(mPosition);
         sprite->setRotation(mRotation);
      }
   }

   S32 mSpriteId = 0;
   Point2F mPosition = {0.0f, 0.0f};
   F32 mRotation = 0.0f;
   WatchedObjectPtr<z2dSceneObject> mOwnSprite;
   static std::vector<NetSpriteTestObject*> gServerSprites;
};
IMPLEMENT_CO_NETOBJECT_V1(NetSpriteTestObject);
std::vector<NetSpriteTestObject*> NetSpriteTestObject::gServerSprites;
S32 NetSpriteTestObject::gUpdatesReceived = 0;

CONSOLE_FUNCTION(syncNetSprites, void, 1, 1, "() marks the state of every server sprite object that changed")
{
   NetSpriteTestObject::syncAll();
}

CONSOLE_FUNCTION(getNetSpriteUpdates, S32, 1, 1, "() sprite updates received so far")
{
   return NetSpriteTestObject::gUpdatesReceived;
}

CONSOLE_METHOD(NetSpriteTestObject, getOwnSprite, S32, 2, 2, "() the client's sprite (0 on the server)")
{
   z2dSceneObject* sprite = object->getOwnSprite();
   return sprite ? S32(sprite->getId()) : 0;
}
