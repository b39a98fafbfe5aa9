/*
 * Ties a behaviour instance to its template's script namespace and turns its field values into the
 * text it is saved as. Registration needs a named template to choose the namespace; without one
 * the instance keeps what the parent class set up. Saving takes two steps: one builds a
 * tab-separated record from the fields that differ from the template's defaults, the other escapes
 * that record and writes it.
 */
#include "component/behaviors/behaviorInstance.h"

#include "component/behaviors/behaviorTemplate.h"
#include "console/console.h"
#include "console/consoleInternal.h"
#include "console/consoleTypes.h"
#include "console/stringEscapes.h"
#include "core/stream.h"

#include <cstring>
#include <vector>

IMPLEMENT_CONOBJECT(BehaviorInstance);

BehaviorInstance::BehaviorInstance(BehaviorTemplate* behaviorTemplate) : mTemplate(behaviorTemplate)
{
}

void BehaviorInstance::registerPersistentFields()
{
   Parent::registerPersistentFields();
   beginFieldGroup("Behavior");
   addField("template", TypeSimObjectName, Offset(mTemplate, BehaviorInstance), "Template this instance was created from");
   // The setter ignores its data and answers false, so a script can read Owner but not assign it;
   // setBehaviorOwner is the way to set it.
   addProtectedField("Owner", TypeSimObjectPtr, Offset(mOwner, BehaviorInstance), &setOwnerField,
                     &defaultProtectedGetFunction, 1, nullptr, "");
   endFieldGroup("Behavior");
}

BehaviorTemplate* BehaviorInstance::getTemplate() const
{
   // The watched pointer has the base type, so the cast gives null for an object of another class
   // as well as for a deleted template.
   return dynamic_cast<BehaviorTemplate*>(mTemplate.get());
}

const char* BehaviorInstance::getTemplateName() const
{
   BehaviorTemplate* behaviorTemplate = getTemplate();
   // An unnamed template reads as "", which lets callers test the first character without a null
   // check.
   return behaviorTemplate && behaviorTemplate->getName() ? behaviorTemplate->getName() : "";
}

bool BehaviorInstance::onAdd()
{
   if (!Parent::onAdd())
      return false;
   const char* templateName = getTemplateName();
   if (*templateName)
   {
      // Behaviour scripts define their methods in the template's namespace. It leads on to the
      // instance's class (when nothing else is its parent yet), so the instance's own script
      // methods stay reachable.
      InternedString name = StringTable->insert(templateName);
      Namespace* ns = Namespace::findOrCreate(name);
      // Instances of one template share this namespace, so a parent it already has is left alone.
      if (!ns->parent)
         Con::linkNamespace(StringTable->insert(getClassName()), name);
      mNamespace = ns;
   }
   return true;
}

std::string BehaviorInstance::getBehaviorText()
{
   BehaviorTemplate* behaviorTemplate = getTemplate();
   if (!behaviorTemplate)
      return std::string();
   std::string text = getTemplateName();
   for (U32 i = 0; i < behaviorTemplate->getBehaviorFieldCount(); i++)
   {
      const BehaviorTemplate::BehaviorField* field = behaviorTemplate->getBehaviorField(S32(i));
      const char* value = getFieldValue(field->name);
      if (!value)
         value = "";
      // With defaults speed "5" and label "", an instance of Mover holding speed 7 and an empty
      // label gives Mover, tab, speed, tab, 7; label is left out.
      if (std::strcmp(value, field->defaultValue ? field->defaultValue : "") == 0)
         continue;
      // An empty value gets this far only when the default is not empty.
      std::string saved = *value ? value : "0";
      if (saved.find('\t') != std::string::npos)
      {
         Con::warn("BehaviorInstance::writeBehavior - field \"%s\" of %s holds a tab, which is saved as a blank.",
                   field->name, getTemplateName());
         for (char& c : saved)
            if (c == '\t')
               c = ' ';
      }
      text += '\t';
      text += field->name;
      text += '\t';
      text += saved;
   }
   return text;
}

void BehaviorInstance::writeBehavior(Stream& stream, U32 tabStop, U32 flags)
{
   // The text goes between double quotes of a script line: quotes, backslashes and line breaks
   // are escaped, and the separators are written as "\t", which reads back as tabs.
   const std::string text = getBehaviorText();
   // Leaves room for each byte to grow to four characters, plus the terminator: a 10-byte text
   // gets 41.
   std::vector<char> escaped(text.size() * 4 + 1);
   Con::escapeString(escaped.data(), text.c_str());
   // Neither the terminator nor the surrounding quotes are written here.
   stream.write(U32(std::strlen(escaped.data())), escaped.data());
}

CONSOLE_METHOD(BehaviorInstance, getTemplateName, const char*, 2, 2, "() - Get the template name of this behavior")
{
   return object->getTemplateName();
}
