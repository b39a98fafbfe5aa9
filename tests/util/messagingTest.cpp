// Message queues, Message objects, script listeners, forwarders and event managers, driven from
// script the way games use them.

#include "util/messaging/dispatcher.h"
#include "util/messaging/eventManager.h"
#include "util/messaging/message.h"
#include "support/gameTreeSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace
{
// Drives the message system mostly through script text and checks what the callbacks leave behind.
// The fixture starts the simulation and gives two script classes callbacks that append their tag
// to `$order`, `$added` or `$removed`; the tests then compare those globals as whole strings, so
// both who was called and in which order count. Because the globals accumulate, a test clears them
// before the step it measures. Objects are passed around as id strings and looked up again when
// needed, since many tests delete them midway. The message lifetime test also calls the native
// dispatcher directly, to reach reserved ids and reference counts.
template <typename... Args>
std::string callScript(const std::string& function, const Args&... args)
{
   // Each argument is turned into a std::string by itself, so literals and strings can be mixed in
   // one call; the function name goes in front as the first element.
   return callScriptFunction({function, std::string(args)...});
}

class MessagingTest : public ::testing::Test
{
protected:
   // Runs before each test, so the callbacks are defined and the three globals are empty whichever
   // tests ran earlier in the process.
   void SetUp() override
   {
      startSimForTests();
      // The same callbacks for plain listeners and for forwarders (a script class has one parent).
      const std::string callbacks = R"(
         function CLASS::onMessageReceived(%this, %queue, %event, %data)
         {
            $order = trim($order SPC %this.tag);
            return %this.answer;
         }
         function CLASS::onMessageObjectReceived(%this, %queue, %message)
         {
            $order = trim($order SPC %this.tag @ ":" @ %message.getType());
            return %this.answer;
         }
         function CLASS::onAddToQueue(%this, %queue)
         {
            $added = trim($added SPC %this.tag @ ":" @ %queue);
            // Not on the queue yet: a dispatch from here does not reach it.
            if (%this.probe)
               dispatchMessage(%queue, "probe", "");
         }
         function CLASS::onRemoveFromQueue(%this, %queue)
         {
            $removed = trim($removed SPC %this.tag @ ":" @ %queue);
         }
      )";
      for (const std::string className : {"OrderListener", "OrderForwarder"})
      {
         // A fresh copy for each class, because the replacement below uses up the placeholders.
         std::string text = callbacks;
         // The search resumes at the start of the name just inserted. It ends because neither
         // class name contains the upper-case placeholder; each text gets four replacements, one
         // for each callback.
         for (size_t at = text.find("CLASS"); at != std::string::npos; at = text.find("CLASS", at))
            text.replace(at, 5, className);
         runScript(text);
      }
      runScript("$order = \"\"; $added = \"\"; $removed = \"\";");
   }

   /// A script listener with a tag and an answer, kept for deletion at the end of the test.
   std::string listener(const std::string& tag, const std::string& answer = "1", const char* className = "ScriptMsgListener")
   {
      // The script class has to follow the engine class. The comparison goes through std::string
      // because comparing two `const char*` values would compare addresses.
      const char* scriptClass = std::string(className) == "MessageForwarder" ? "OrderForwarder" : "OrderListener";
      // `listener("A")` runs `return new ScriptMsgListener() { class = OrderListener; tag = "A";
      // answer = "1"; };`. Tag and answer are pasted in unescaped, so they must not contain quotes
      // or backslashes.
      const std::string id = runScript(std::string("return new ") + className + "() { class = " + scriptClass + "; tag = \"" +
                                       tag + "\"; answer = \"" + answer + "\"; };");
      created.push_back(id);
      return id;
   }

   // Looks each id up again instead of keeping pointers: several tests delete their listeners or
   // messages themselves, and those ids are then skipped.
   void TearDown() override
   {
      for (const std::string& id : created)
         if (SimObject* object = Sim::findObject(id.c_str()))
            object->deleteObject();
   }

   // Ids of the objects to delete after the test, in order of creation. An id may stay here after
   // its object is gone.
   std::vector<std::string> created;
};
} // namespace

// A, B and C join in that order and are called from the newest back. C agrees, then B's answer
// decides whether A is reached: with "0" the order is "C B" and the dispatch itself answers 0.
TEST_F(MessagingTest, NewestListenerFirstUntilOneRefuses)
{
   struct Case
   {
      // What B's callback returns, handed over through the `answer` field of the script object.
      const char* answerOfB;
      const char* order;
      const char* result;
   };
   const Case cases[] = {
      {"1", "C B A", "1"},
      {"0", "C B", "0"},
      {"", "C B", "0"}, // no answer is a refusal
      {"true", "C B A", "1"},
   };
   int round = 0;
   for (const Case& c : cases)
   {
      SCOPED_TRACE(c.answerOfB);
      // A queue for each case, Order0 to Order3: the listeners of earlier rounds live until
      // TearDown and would otherwise be called again.
      const std::string queue = "Order" + std::to_string(round++);
      // A braced list is evaluated from left to right, so A is created and registered first and C
      // last. The expected orders depend on this.
      for (const std::string& id : {listener("A"), listener("B", c.answerOfB), listener("C")})
         ASSERT_EQ(callScript("registerMessageListener", queue, id), "1");
      runScript("$order = \"\";");
      EXPECT_EQ(callScript("dispatchMessage", queue, "go", "data"), c.result);
      EXPECT_EQ(runScript("return $order;"), c.order);
   }
}

TEST_F(MessagingTest, QueuesAppearOnFirstUseAndNamesKeepTheirCase)
{
   ConsoleCapture capture;
   // An unknown queue is reported on the console but does not count as a refusal, so the answer is
   // 1.
   EXPECT_EQ(callScript("dispatchMessage", "NeverRegistered", "e"), "1");
   EXPECT_TRUE(capture.contains("Dispatcher::dispatchMessage - Attempting to dispatch to unknown queue 'NeverRegistered'"));

   callScript("registerMessageQueue", "Empty");
   // Nobody on the queue means nobody refuses: 1 again.
   EXPECT_EQ(callScript("dispatchMessage", "Empty", "e", "d"), "1");
   // A listener without the receive callback refuses everything.
   const std::string bare = runScript("return new ScriptMsgListener();");
   created.push_back(bare);
   callScript("registerMessageListener", "Bare", bare);
   EXPECT_EQ(callScript("dispatchMessage", "Bare", "e"), "0");

   const std::string a = listener("A");
   // With `probe` set, A's onAddToQueue dispatches to the queue it is just joining. A must not be
   // called by that message, which `$order` shows further down.
   runScript(a + ".probe = 1; $order = \"\";");
   EXPECT_EQ(callScript("isQueueRegistered", "Game"), "0");
   // Registering a listener creates the queue; the checks before and after it show the change from
   // 0 to 1.
   EXPECT_EQ(callScript("registerMessageListener", "Game", a), "1");
   EXPECT_EQ(callScript("isQueueRegistered", "Game"), "1");
   EXPECT_EQ(callScript("isQueueRegistered", "game"), "0");
   // A second registration of the same listener is refused. `$added` holds a single "A:Game", so
   // the callback did not run again either.
   EXPECT_EQ(callScript("registerMessageListener", "Game", a), "0");
   EXPECT_EQ(runScript("return $added;"), "A:Game");
   EXPECT_EQ(runScript("return $order;"), ""); // the probe from onAddToQueue did not reach A

   runScript("$order = \"\";");
   // "game" is a different name from "Game", so this message finds no queue and A stays silent.
   callScript("dispatchMessage", "game", "e");
   EXPECT_EQ(runScript("return $order;"), "");

   // The whole list of console texts is compared below, so the reports from the unknown queues
   // above have to go first.
   capture.clear();
   // This object exists, but it is neither a listener nor a message. It therefore fails the lookup
   // in both roles, first as a listener and then as a message.
   const std::string plain = runScript("return new ScriptObject();");
   created.push_back(plain);
   EXPECT_EQ(callScript("registerMessageListener", "Game", plain), "0");
   callScript("unregisterMessageListener", "Game", "NoSuchListener");
   EXPECT_EQ(callScript("dispatchMessageObject", "Game", plain), "0");
   EXPECT_EQ(capture.texts(), (std::vector<std::string>{
                                 "registerMessageListener - Unable to find listener object, not an IMessageListener ?!",
                                 "unregisterMessageListener - Unable to find listener object, not an IMessageListener ?!",
                                 "dispatchMessageObject - Unable to find message object"}));

   // Leaving and removing queues tells the script listeners, newest first.
   const std::string b = listener("B");
   // B joins after A, so it is the first to hear that the queue is removed.
   callScript("registerMessageListener", "Game", b);
   callScript("unregisterMessageQueue", "Game");
   EXPECT_EQ(runScript("return $removed;"), "B:Game A:Game");
   EXPECT_EQ(callScript("isQueueRegistered", "Game"), "0");
}

// Covers a dispatch whose callbacks remove the current listener, delete one still waiting and add
// a new one. The rule checked is that removals take effect at once, while a newcomer is not called
// for the message in progress.
TEST_F(MessagingTest, ListenersChangingTheListDuringADispatch)
{
   runScript(R"(
      function Leaver::onMessageReceived(%this, %queue, %event, %data)
      {
         $order = trim($order SPC %this.tag);
         unregisterMessageListener(%queue, %this);
         if (isObject(%this.victim))
            %this.victim.delete();
         return 1;
      }
      function Joiner::onMessageReceived(%this, %queue, %event, %data)
      {
         $order = trim($order SPC %this.tag);
         registerMessageListener(%queue, %this.newcomer);
         return 1;
      }
   )");
   const std::string oldest = listener("Old");
   const std::string victim = listener("Victim");
   const std::string newcomer = listener("New");
   // Joiner and Leaver are built by hand because the helper assigns just the two Order classes.
   // Their callbacks return 1 themselves, so they need no `answer`.
   const std::string joiner = runScript("return new ScriptMsgListener() { class = Joiner; tag = \"Join\"; newcomer = " +
                                        newcomer + "; };");
   const std::string leaver = runScript("return new ScriptMsgListener() { class = Leaver; tag = \"Leave\"; victim = " +
                                        victim + "; };");
   created.insert(created.end(), {joiner, leaver});
   // Registration order sets up the scenario: the leaver is newest and runs first, so the victim
   // is deleted before its turn comes.
   for (const std::string& id : {oldest, victim, joiner, leaver})
      callScript("registerMessageListener", "Busy", id);

   runScript("$order = \"\";");
   EXPECT_EQ(callScript("dispatchMessage", "Busy", "e"), "1");
   // The leaver left and deleted the victim; the joiner's newcomer waits for the next message.
   EXPECT_EQ(runScript("return $order;"), "Leave Join Old");
   runScript("$order = \"\";");
   // The joiner registers its newcomer again here. That is a duplicate and is refused, so "New"
   // appears once, in front as the newest listener.
   callScript("dispatchMessage", "Busy", "e");
   EXPECT_EQ(runScript("return $order;"), "New Join Old");
}

TEST_F(MessagingTest, AListenerDeletedLeavesEveryQueue)
{
   const std::string a = listener("A");
   for (const char* queue : {"One", "Two", "Three"})
      callScript("registerMessageListener", queue, a);
   // A cross-cast from the simulation object to the listener interface. It gives null both for an
   // id that is not found and for an object that is no listener, so one assertion covers both. The
   // pointer must not be used after the delete below.
   auto* native = dynamic_cast<Dispatcher::IMessageListener*>(Sim::findObject(a.c_str()));
   ASSERT_NE(native, nullptr);
   EXPECT_EQ(native->getQueues().size(), 3u);
   runScript(a + ".delete();");
   runScript("$order = \"\";");
   // The answer 1 proves little here, as empty and unknown queues give it too. The empty `$order`
   // afterwards shows that A was not called.
   for (const char* queue : {"One", "Two", "Three"})
      EXPECT_EQ(callScript("dispatchMessage", queue, "e"), "1");
   EXPECT_EQ(runScript("return $order;"), "");
}

// Runs one case for each way a listener can delete itself: while leaving a queue, while the queue
// is removed, and while joining. Every case then checks that the listener is gone and that the
// queue still delivers to another one.
TEST_F(MessagingTest, ListenersDeletingThemselvesInTheirQueueCallbacks)
{
   // Each callback deletes its listener; the call that raised it must not touch the freed object.
   runScript(R"(
      function SelfDeleter::onAddToQueue(%this, %queue) { if (%this.deleteInOnAdd) %this.delete(); }
      function SelfDeleter::onRemoveFromQueue(%this, %queue) { if (%this.deleteInOnRemove) %this.delete(); }
      function SelfDeleter::onMessageReceived(%this, %queue, %event, %data) { $order = trim($order SPC %this.tag); return 1; }
   )");
   struct Case
   {
      // Name of the script field set to 1 on the listener, which picks the callback that deletes
      // it.
      const char* deletesIn;
      const char* trigger; // %q is the queue, %l the listener
      const char* joined;  // what registerMessageListener answers
   };
   // In the last case the listener is gone before registration returns, so the answer is 0 and
   // there is nothing left to trigger.
   const Case cases[] = {
      {"deleteInOnRemove", "unregisterMessageListener(%q, %l);", "1"},
      {"deleteInOnRemove", "unregisterMessageQueue(%q);", "1"},
      {"deleteInOnAdd", "", "0"},
   };
   int round = 0;
   for (const Case& c : cases)
   {
      SCOPED_TRACE(std::string(c.deletesIn) + " " + c.trigger);
      const std::string queue = "Leaving" + std::to_string(round++);
      callScript("registerMessageQueue", queue);
      // A listener of the same queue that stays shows the queue still works afterwards.
      const std::string stays = listener("Stays");
      callScript("registerMessageListener", queue, stays);
      // The id is not added to `created`, since every case is expected to delete this listener.
      const std::string leaver = runScript(std::string("return new ScriptMsgListener() { class = SelfDeleter; tag = "
                                                       "\"Leaver\"; ") + c.deletesIn + " = 1; };");
      EXPECT_EQ(callScript("registerMessageListener", queue, leaver), c.joined);
      // The queue name goes in quoted and the listener id bare, so the first case becomes
      // `unregisterMessageListener("Leaving0", <id>);`. Searching from the start each time ends
      // because the inserted text contains no placeholder.
      std::string trigger = c.trigger;
      for (size_t at = trigger.find("%q"); at != std::string::npos; at = trigger.find("%q"))
         trigger.replace(at, 2, "\"" + queue + "\"");
      for (size_t at = trigger.find("%l"); at != std::string::npos; at = trigger.find("%l"))
         trigger.replace(at, 2, leaver);
      if (!trigger.empty())
         runScript(trigger);
      // The deletion must have happened by now, not be put off to a later moment.
      EXPECT_EQ(Sim::findObject(leaver.c_str()), nullptr);

      runScript("$order = \"\";");
      // Needed after the case that removes the whole queue, where it creates the queue anew. In
      // the other two it is a refused duplicate, so the answer is not checked.
      callScript("registerMessageListener", queue, stays); // again, where the queue went
      EXPECT_EQ(callScript("dispatchMessage", queue, "e"), "1");
      EXPECT_EQ(runScript("return $order;"), "Stays");
   }

   // A listener deleting another one that waits to hear that the queue went.
   runScript(R"(
      function Killer::onRemoveFromQueue(%this, %queue) { if (isObject(%this.victim)) %this.victim.delete(); }
   )");
   // The victim joins first, so the killer, as the newest, is told first and deletes it while it
   // still waits for its own callback.
   const std::string victim = listener("Victim");
   const std::string killer = runScript("return new ScriptMsgListener() { class = Killer; victim = " + victim + "; };");
   created.push_back(killer);
   callScript("registerMessageListener", "Doomed", victim);
   callScript("registerMessageListener", "Doomed", killer);
   // Removing the queue Leaving1 above left an entry from the staying listener, which would spoil
   // the comparison with an empty string.
   runScript("$removed = \"\";");
   callScript("unregisterMessageQueue", "Doomed");
   EXPECT_EQ(Sim::findObject(victim.c_str()), nullptr);
   // The victim would have written "Victim:Doomed", and the killer's callback writes nothing, so
   // an empty string means the victim was skipped.
   EXPECT_EQ(runScript("return $removed;"), "");
   EXPECT_EQ(callScript("isQueueRegistered", "Doomed"), "0");
}

TEST_F(MessagingTest, MessagesLiveAsLongAsTheirReferences)
{
   callScript("registerMessageListener", "Mail", listener("A"));
   // Nothing holds a reference to this message, so the dispatch deletes it once it has been
   // delivered.
   const std::string plain = runScript("return new Message();");
   EXPECT_EQ(callScript("dispatchMessageObject", "Mail", plain), "1");
   EXPECT_EQ(runScript("return $order;"), "A:Message");
   EXPECT_EQ(Sim::findObject(plain.c_str()), nullptr);

   // The script class replaces "Message" as the type the listener sees.
   const std::string kept = runScript("return new Message() { class = Greeting; };");
   // This reference carries the message through the dispatch; giving it back below drops the last
   // one and deletes the object.
   runScript(kept + ".addReference();");
   callScript("dispatchMessageObject", "Mail", kept);
   EXPECT_EQ(runScript("return $order;"), "A:Message A:Greeting");
   ASSERT_NE(Sim::findObject(kept.c_str()), nullptr);
   runScript(kept + ".freeReference();");
   EXPECT_EQ(Sim::findObject(kept.c_str()), nullptr);

   // Native messages get reserved ids while they live; with all of them taken the dispatch fails.
   std::vector<Message*> live;
   for (SimObjectId id = Message::FirstReservedId; id <= Message::LastReservedId; id++)
   {
      // The reference must be taken before the dispatch, which would otherwise free the message
      // together with its id, and the ids would never run out.
      Message* message = new Message;
      message->addReference();
      ASSERT_EQ(Dispatcher::dispatchMessageObject("Mail", message), true);
      // Ids are handed out in rising order from the first reserved one, which lets the loop
      // variable serve as the expected id.
      ASSERT_EQ(message->getId(), id);
      live.push_back(message);
   }
   EXPECT_EQ(live.size(), 63u);
   ConsoleCapture capture;
   // No reference is taken, so the pointer must not be touched after the call below.
   Message* extra = new Message;
   EXPECT_FALSE(Dispatcher::dispatchMessageObject("Mail", extra)); // freed by the failed dispatch
   EXPECT_TRUE(capture.contains(
      "dispatchMessageObject: Message was not registered and no more object IDs are available for messages"));
   // Drops the one reference each message has, which deletes it and frees its id. The next message
   // then gets the first reserved id again.
   for (Message* message : live)
      message->freeReference();
   Message* again = new Message;
   again->addReference();
   EXPECT_TRUE(Dispatcher::dispatchMessageObject("Mail", again));
   EXPECT_EQ(again->getId(), Message::FirstReservedId);
   again->freeReference();
}

// A forwarder passes the message on to `toQueue` before its own callback runs, hence "Inner Fwd".
// The second half checks that circular forwarding ends by itself and leaves the dispatcher
// working.
TEST_F(MessagingTest, ForwardersRelayFirstAndLoopsEnd)
{
   const std::string inner = listener("Inner");
   callScript("registerMessageListener", "Inner", inner);
   const std::string forwarder = listener("Fwd", "1", "MessageForwarder");
   runScript(forwarder + ".toQueue = \"Inner\";");
   callScript("registerMessageListener", "Outer", forwarder);
   EXPECT_EQ(callScript("dispatchMessage", "Outer", "e"), "1");
   EXPECT_EQ(runScript("return $order;"), "Inner Fwd");

   // A forwarder to its own queue, and two forwarding to each other, stop with one error each.
   for (const char* loop : {"self", "pair"})
   {
      SCOPED_TRACE(loop);
      ConsoleCapture capture;
      const std::string first = listener("L1", "1", "MessageForwarder");
      // In the self round L1 sits on LoopA and forwards to LoopA. In the pair round L1 sends from
      // LoopA to LoopB and L2 sends from there back to LoopA.
      if (std::string(loop) == "self")
      {
         runScript(first + ".toQueue = \"LoopA\";");
         callScript("registerMessageListener", "LoopA", first);
      }
      else
      {
         const std::string second = listener("L2", "1", "MessageForwarder");
         runScript(first + ".toQueue = \"LoopB\";" + second + ".toQueue = \"LoopA\";");
         callScript("registerMessageListener", "LoopA", first);
         callScript("registerMessageListener", "LoopB", second);
      }
      // Cutting the loop off does not count as a refusal, so the outermost dispatch still answers
      // 1.
      EXPECT_EQ(callScript("dispatchMessage", "LoopA", "e"), "1");
      const auto texts = capture.texts();
      // Although many dispatches are nested when the limit is hit, the error must appear once and
      // not once for each level.
      EXPECT_EQ(std::count_if(texts.begin(), texts.end(),
                              [](const std::string& t) { return t.find("nested too deeply") != std::string::npos; }),
                1);
      // The dispatcher is usable again afterwards.
      runScript("$order = \"\";");
      EXPECT_EQ(callScript("dispatchMessage", "Inner", "e"), "1");
      EXPECT_EQ(runScript("return $order;"), "Inner");
      // The forwarders live until TearDown, so the queues have to go; otherwise LoopA would still
      // hold the first round's forwarder in the pair round.
      callScript("unregisterMessageQueue", "LoopA");
      callScript("unregisterMessageQueue", "LoopB");
   }
}

// Follows one manager through registration, subscription, posting and removal. Posting "Hit" calls
// onHit on the subscribers, which are plain script objects rather than message listeners.
TEST_F(MessagingTest, EventManagersCallTheirSubscribers)
{
   runScript(R"(
      function Subscriber::onHit(%this, %data) { $calls = trim($calls SPC %this.tag @ "=" @ %data); return %this.answer; }
      new EventManager(Events) { queue = "EventQueue"; };
   )");
   created.push_back(runScript("return Events.getId();"));
   auto subscriber = [&](const std::string& tag, const std::string& answer) {
      const std::string id = runScript("return new ScriptObject() { class = Subscriber; tag = \"" + tag +
                                       "\"; answer = \"" + answer + "\"; };");
      created.push_back(id);
      return id;
   };

   ConsoleCapture capture;
   EXPECT_EQ(runScript("return Events.registerEvent(\"Hit\");"), "1");
   EXPECT_EQ(runScript("return Events.registerEvent(\"Hit\");"), "0");
   EXPECT_TRUE(capture.contains("EventManager::registerEvent - event Hit already registered"));
   // This lookup ignores case, unlike subscribing, which is refused below for "HIT".
   EXPECT_EQ(runScript("return Events.isRegisteredEvent(\"hit\");"), "1");

   struct Case
   {
      const char* answerOfB;
      const char* calls;
      const char* result;
   };
   // Subscribers are called in the order they subscribed, the reverse of listeners on a queue. An
   // empty answer lets the event continue here, while on a queue it is a refusal; with "0" from B
   // the calls stop at "A=5 B=5" and C is left out.
   for (const Case& c : {Case{"0", "A=5 B=5", "0"}, Case{"", "A=5 B=5 C=5", "1"}, Case{"1", "A=5 B=5 C=5", "1"}})
   {
      SCOPED_TRACE(c.answerOfB);
      // Registering the event anew starts with an empty subscriber list, which drops the
      // subscribers of the previous case.
      runScript("Events.unregisterEvent(\"Hit\"); Events.registerEvent(\"Hit\");");
      const std::string a = subscriber("A", ""), b = subscriber("B", c.answerOfB), cc = subscriber("C", "");
      for (const std::string& id : {a, b, cc})
         EXPECT_EQ(runScript("return Events.subscribe(" + id + ", \"Hit\");"), "1");
      runScript("$calls = \"\";");
      EXPECT_EQ(runScript("return Events.postEvent(\"Hit\", 5);"), c.result);
      EXPECT_EQ(runScript("return $calls;"), c.calls);
   }

   // Removing A moves the last subscriber into its place.
   runScript("Events.unregisterEvent(\"Hit\"); Events.registerEvent(\"Hit\");");
   const std::string a = subscriber("A", ""), b = subscriber("B", ""), c = subscriber("C", "");
   for (const std::string& id : {a, b, c})
      runScript("Events.subscribe(" + id + ", \"Hit\");");
   // The list A, B, C becomes C, B, so removing a subscriber can change the order of the calls for
   // the others.
   runScript("Events.remove(" + a + ", \"Hit\"); $calls = \"\"; Events.postEvent(\"Hit\", 1);");
   EXPECT_EQ(runScript("return $calls;"), "C=1 B=1");

   // A subscriber deleted without being removed is never called.
   runScript(c + ".delete(); $calls = \"\"; Events.postEvent(\"Hit\", 2);");
   EXPECT_EQ(runScript("return $calls;"), "B=2");

   // Another spelling than at registration has no subscriber list.
   capture.clear();
   EXPECT_EQ(runScript("return Events.subscribe(" + b + ", \"HIT\");"), "0");
   EXPECT_TRUE(capture.contains("EventManager::subscribe - HIT is not a registered event."));
   // Here the event is known but the object does not exist, which gives a different report from
   // the wrong spelling above.
   EXPECT_EQ(runScript("return Events.subscribe(NoSuchObject, \"Hit\");"), "0");
   EXPECT_TRUE(capture.contains("EventManager::subscribe - Invalid listener."));

   // Unregistered events are dispatched anyway.
   EXPECT_EQ(runScript("return Events.postEvent(\"Unknown\", 1);"), "1");

   // unregisterEvent moves the last event into the gap.
   runScript("Events.registerEvent(\"Second\"); Events.registerEvent(\"Third\"); Events.unregisterEvent(\"Hit\");");
   capture.clear();
   runScript("Events.dumpEvents();");
   EXPECT_EQ(capture.texts(), (std::vector<std::string>{"EventQueue Events", "   Third", "   Second"}));
}

// The first subscriber deletes the manager in the middle of a delivery. The post must still return
// 1, and the second subscriber must not be called.
TEST_F(MessagingTest, AManagerDeletedByItsSubscriberStopsDelivering)
{
   runScript(R"(
      function Subscriber::onEv(%this, %data)
      {
         $calls = trim($calls SPC %this.tag @ "=" @ %data);
         if (%this.deletesManager)
            EM.delete();
      }
      new EventManager(EM) { queue = "Q1"; };
      EM.registerEvent("ev");
      $first = new ScriptObject() { class = Subscriber; tag = "first"; deletesManager = 1; };
      $second = new ScriptObject() { class = Subscriber; tag = "second"; };
      EM.subscribe($first, "ev");
      EM.subscribe($second, "ev");
      $calls = "";
   )");
   // Stored as ids, so TearDown can delete the subscribers; the manager is left out because the
   // test deletes it.
   created.push_back(runScript("return $first;"));
   created.push_back(runScript("return $second;"));
   EXPECT_EQ(runScript("return EM.postEvent(\"ev\", \"x\");"), "1");
   // The first callback returns nothing, and an empty answer does not stop an event. The silence
   // of the second subscriber therefore comes from the deletion.
   EXPECT_EQ(runScript("return $calls;"), "first=x");
   EXPECT_EQ(Sim::findObject("EM"), nullptr);
   // The queue goes together with its manager.
   EXPECT_EQ(callScript("isQueueRegistered", "Q1"), "0");
}

// Both managers listen on the same queue, so an event posted through one also reaches the
// subscribers of the other. "two" comes before "one" because the second manager joined the queue
// later and is called first.
TEST_F(MessagingTest, TwoManagersShareAQueue)
{
   runScript(R"(
      function Subscriber::onPing(%this, %data) { $calls = trim($calls SPC %this.tag); return ""; }
      new EventManager(FirstManager) { queue = "Shared"; };
      new EventManager(SecondManager) { queue = "Shared"; };
      FirstManager.registerEvent("Ping");
      SecondManager.registerEvent("Ping");
      $one = new ScriptObject() { class = Subscriber; tag = "one"; };
      $two = new ScriptObject() { class = Subscriber; tag = "two"; };
      FirstManager.subscribe($one, "Ping");
      SecondManager.subscribe($two, "Ping");
      $calls = "";
      FirstManager.postEvent("Ping");
   )");
   EXPECT_EQ(runScript("return $calls;"), "two one");
   // Deleting one manager removes the shared queue for both. The second can still post and gets 1,
   // but its subscriber is no longer called.
   runScript("FirstManager.delete();");
   EXPECT_EQ(callScript("isQueueRegistered", "Shared"), "0");
   runScript("$calls = \"\";");
   ConsoleCapture capture;
   EXPECT_EQ(runScript("return SecondManager.postEvent(\"Ping\");"), "1");
   EXPECT_EQ(runScript("return $calls;"), "");
   // These objects were never put into `created`, so the test deletes them itself.
   runScript("SecondManager.delete(); $one.delete(); $two.delete();");

   // A manager without a queue posts to the empty name, which the dispatcher reports.
   runScript("new EventManager(NoQueueManager);");
   capture.clear();
   EXPECT_EQ(runScript("return NoQueueManager.postEvent(\"Ping\");"), "1");
   EXPECT_TRUE(capture.contains("Dispatcher::dispatchMessage - Attempting to dispatch to unknown queue ''"));
   runScript("NoQueueManager.delete();");
}
