// The datablock pointer type: what a field of it takes from script and what it refuses.

#include "scene/baseDatablock.h"
#include "support/simTestSupport.h"

#include <gtest/gtest.h>

namespace
{
   // Starts the sim before looking the type up, so a test that gets its type here needs no start
   // call of its own.
   ConsoleBaseType* pointerType()
   {
      startSimForTests();
      return ConsoleBaseType::getType(Typez2dBaseDatablockPtr);
   }
}

TEST(Z2DDatablockPointer, TakesA2DDatablockByNameOrIdAndRefusesOtherObjects)
{
   ConsoleBaseType* type = pointerType();
   ASSERT_NE(type, nullptr);
   EXPECT_STREQ(type->getKindName(), "z2dBaseDatablock");
   EXPECT_TRUE(type->isDatablockType());

   // PointerProfile is a real object of another class, so its refusal below turns on its class and
   // not on a name that finds nothing.
   runScript("datablock z2dBaseDatablock(PointerTarget) { defaultConfig = \"x\"; };"
             "new GuiControlProfile(PointerProfile) { fontSize = 12; };");
   z2dBaseDatablock* target = dynamic_cast<z2dBaseDatablock*>(scriptObject("PointerTarget"));
   ASSERT_NE(target, nullptr);
   EXPECT_TRUE(isValidDatablock(target));
   EXPECT_FALSE(isValidDatablock(nullptr));

   DatablockPtr<z2dBaseDatablock> field;
   const char* byName[] = {"PointerTarget"};
   type->setFromText(&field, 1, byName, nullptr, 0);
   EXPECT_EQ(field.get(), target);
   // The field was set by name but reads back as the id, so the text form does not depend on how
   // the field was set.
   EXPECT_STREQ(type->getAsText(&field, nullptr, 0), target->getIdString());
   const std::string id = target->getIdString();
   const char* byId[] = {id.c_str()};
   // Emptied first, or the check after the call would pass on the pointer left from the set by
   // name.
   field = nullptr;
   type->setFromText(&field, 1, byId, nullptr, 0);
   EXPECT_EQ(field.get(), target);

   {
      ConsoleCapture capture;
      const char* two[] = {"PointerTarget", "PointerTarget"};
      // Both values name the valid target, so the count of 2 alone causes the refusal.
      type->setFromText(&field, 2, two, nullptr, 0);
      EXPECT_TRUE(capture.contains("Cannot set multiple args to a single pointer."));
      EXPECT_EQ(field.get(), target) << "two values keep the field";
   }
   {
      ConsoleCapture capture;
      const char* profile[] = {"PointerProfile"};
      // The field still holds the target here. Unlike two values, which leave it alone, an object
      // of the wrong class empties it.
      type->setFromText(&field, 1, profile, nullptr, 0);
      EXPECT_TRUE(capture.contains("Object 'PointerProfile' is not a member of the 'z2dBaseDatablock' data block class"));
      EXPECT_EQ(field.get(), nullptr);
      EXPECT_STREQ(type->getAsText(&field, nullptr, 0), "");
   }
   {
      ConsoleCapture capture;
      // The refused profile left the field null, so it is filled again to show that the empty text
      // clears it.
      field = target;
      const char* empty[] = {""};
      type->setFromText(&field, 1, empty, nullptr, 0);
      EXPECT_EQ(field.get(), nullptr);
      EXPECT_TRUE(capture.texts().empty()) << "an empty text clears the field quietly";
   }
   // Held weakly: the datablock deleted, the field reads as none.
   type->setFromText(&field, 1, byName, nullptr, 0);
   // Shows the field is set before the delete, so the null afterwards can only come from the
   // deletion.
   EXPECT_EQ(field.get(), target);
   target->deleteObject();
   EXPECT_EQ(field.get(), nullptr);
   EXPECT_STREQ(type->getAsText(&field, nullptr, 0), "");
   runScript("PointerProfile.delete();");
}

TEST(Z2DDatablockPointer, ADatablockThatFailsItsSetUpIsNotValid)
{
   startSimForTests();
   runScript("datablock z2dBaseDatablock(FailingSetUp) { defaultConfig = \"x\"; };");
   z2dBaseDatablock* block = dynamic_cast<z2dBaseDatablock*>(scriptObject("FailingSetUp"));
   ASSERT_NE(block, nullptr);
   // The block stays registered and non-null, so the false result below comes from this flag and
   // not from the null case.
   block->setIsValid(false);
   EXPECT_FALSE(isValidDatablock(block));
   EXPECT_EQ(runScript("return FailingSetUp.getIsValid();"), "0");
}
