/*
 * Fixes the order in which a world calls its components' hooks, and what can still be found while
 * objects go away. Recorder components write each call into one shared list, and the tests compare
 * that list with the expected sequence after switching, stepping or destroying. Adding a component
 * to an active object already wakes it, so tests clear the list after the setup to see only the
 * calls that follow. Destroy waits for the end of the step, while DetachAndDestroy takes the
 * object out at once and leaves only OnDestroy for later.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/platform/platform.h"
#include "engine/scene/game_object.h"
#include "engine/scene/weak_ref.h"
#include "engine/scene/world.h"

namespace tommerly::engine {
namespace {

// Writes "name.Hook" for each call. Recorders given the same list show the order across objects,
// not just within one. The list is borrowed, so it must be there whenever a hook runs.
struct Recorder : Component {
    std::vector<std::string>* log;
    std::string name;
    Recorder(std::vector<std::string>* l, std::string n) : log(l), name(std::move(n)) {}
    void Awake() override { log->push_back(name + ".Awake"); }
    void OnEnable() override { log->push_back(name + ".OnEnable"); }
    void Start() override { log->push_back(name + ".Start"); }
    void Update() override { log->push_back(name + ".Update"); }
    void LateUpdate() override { log->push_back(name + ".LateUpdate"); }
    void OnDisable() override { log->push_back(name + ".OnDisable"); }
    void OnDestroy() override { log->push_back(name + ".OnDestroy"); }
};

class SceneTest : public ::testing::Test {
  protected:
    SceneTest() { platform.Log.SetPrinting(false); }
    Platform platform;
    World world{platform};
    std::vector<std::string> log;
};

TEST_F(SceneTest, ComponentsComeAliveInOrderWhenTheRootIsSwitchedOn) {
    GameObject* root = world.CreateObject("root");
    root->SetActive(false);
    // The order of adding is a, c, b, while the tree order is a, b, c. The two differ on purpose,
    // so the log shows which of them each phase follows.
    root->AddComponent<Recorder>(&log, "a");
    GameObject* child = root->CreateChild("child");
    child->AddComponent<Recorder>(&log, "c");
    root->AddComponent<Recorder>(&log, "b");
    EXPECT_TRUE(log.empty()) << "nothing wakes on a switched-off object";

    root->SetActive(true);
    // Each component gets Awake and OnEnable together before the next one wakes, and the root's
    // own components come before the child's.
    EXPECT_EQ(log, (std::vector<std::string>{"a.Awake", "a.OnEnable", "b.Awake", "b.OnEnable", "c.Awake",
                                             "c.OnEnable"}));
    log.clear();
    world.Step(0.016f);
    // Start follows the order of coming alive; Update the order of adding.
    EXPECT_EQ(log, (std::vector<std::string>{"a.Start", "b.Start", "c.Start", "a.Update", "c.Update",
                                             "b.Update", "a.LateUpdate", "c.LateUpdate", "b.LateUpdate"}));
}

TEST_F(SceneTest, SwitchingOffAParentDisablesTheSubtreeButNotWhatIsOffItself) {
    GameObject* root = world.CreateObject("root");
    GameObject* on = root->CreateChild("on");
    GameObject* off = root->CreateChild("off");
    off->SetActive(false);
    auto* a = on->AddComponent<Recorder>(&log, "on");
    off->AddComponent<Recorder>(&log, "off");
    log.clear();
    root->SetActive(false);
    // The child that was off itself had never been enabled, so it has nothing to report, now or
    // when the root comes back.
    EXPECT_EQ(log, (std::vector<std::string>{"on.OnDisable"}));
    EXPECT_FALSE(a->IsActiveAndEnabled());
    log.clear();
    root->SetActive(true);
    // Awake is not repeated: coming back on only enables.
    EXPECT_EQ(log, (std::vector<std::string>{"on.OnEnable"}));
    log.clear();
    // Done before the first step, so Start is still owed to the component and must be held back
    // along with Update.
    a->SetEnabled(false);
    world.Step(0.016f);
    EXPECT_EQ(log, (std::vector<std::string>{"on.OnDisable"}))
        << "a disabled component gets no Start or Update";
}

TEST_F(SceneTest, DestroyHappensAtTheEndOfTheFrame) {
    struct Killer : Component {
        GameObject* victim;
        explicit Killer(GameObject* v) : victim(v) {}
        void Update() override { GetWorld().Destroy(victim); }
    };
    GameObject* victim = world.CreateObject("victim");
    victim->AddComponent<Recorder>(&log, "v");
    victim->CreateChild("kid")->AddComponent<Recorder>(&log, "k");
    // Made after the victim, so the victim and its kid have had their Update by the time this one
    // destroys them. LateUpdate, still to come in that frame, is then missing from their log.
    world.CreateObject("killer")->AddComponent<Killer>(victim);
    log.clear();
    world.Step(0.016f);
    // Once destroyed, an object gets no more calls in that frame but its farewells at the end of it.
    EXPECT_EQ(log, (std::vector<std::string>{"v.Start", "k.Start", "v.Update", "k.Update", "v.OnDisable",
                                             "v.OnDestroy", "k.OnDisable", "k.OnDestroy"}));
    EXPECT_EQ(world.Find("victim"), nullptr);
    // The kid went with its parent, so the killer is the one root left.
    EXPECT_EQ(world.Roots().size(), 1u);
}

TEST_F(SceneTest, DetachAndDestroyTakesTheObjectOutAtOnceAndSaysFarewellAtTheFramesEnd) {
    GameObject* root = world.CreateObject("root");
    GameObject* old = root->CreateChild("Content");
    old->AddComponent<Recorder>(&log, "old");
    old->CreateChild("Row")->AddComponent<Recorder>(&log, "row");
    world.Step(0.016f);
    log.clear();

    // The handle turns empty as soon as the object is detached, though the object itself stays in
    // memory until the frame ends. Code holding such a handle thus stops using it at once.
    const WeakRef<GameObject> handle = old;
    world.DetachAndDestroy(old);
    // Only the disabling happens inside the call, parent before child. OnDestroy waits for the
    // next step.
    EXPECT_EQ(log, (std::vector<std::string>{"old.OnDisable", "row.OnDisable"})) << "switched off in place";
    EXPECT_TRUE(root->Children().empty());
    EXPECT_EQ(root->FindChild("Content"), nullptr);
    EXPECT_EQ(world.Find("Row"), nullptr);
    EXPECT_EQ(world.FindComponent<Recorder>(true), nullptr);
    EXPECT_FALSE(handle);
    // The name is free at once, so content can be rebuilt under the same name in the same frame.
    GameObject* fresh = root->CreateChild("Content");
    EXPECT_EQ(root->FindChild("Content"), fresh) << "only the new content is found";

    log.clear();
    world.Step(0.016f);
    EXPECT_EQ(log, (std::vector<std::string>{"old.OnDestroy", "row.OnDestroy"}));
    EXPECT_EQ(root->Children().size(), 1u);
    world.DetachAndDestroy(root);  // a top-level object goes the same way
    EXPECT_TRUE(world.Roots().empty());
    // Lets the detached root reach the end of a frame, where its destruction is carried out.
    world.Step(0.016f);
}

TEST_F(SceneTest, AComponentMayDetachItsOwnObjectAndGoOnUntilTheFrameEnds) {
    struct Closer : Component {
        std::vector<std::string>* log;
        explicit Closer(std::vector<std::string>* l) : log(l) {}
        void Update() override {
            GetWorld().DetachAndDestroy(&Object());
            // Still in memory for the rest of the frame: the sanitizer build would catch a read of freed
            // memory.
            log->push_back(Object().Name() + (Object().Parent() ? " still placed" : " out"));
        }
    };
    GameObject* sheet = world.CreateObject("root")->CreateChild("sheet");
    sheet->AddComponent<Closer>(&log);
    sheet->CreateChild("row")->AddComponent<Recorder>(&log, "row");
    log.clear();
    world.Step(0.016f);
    // The row starts, then the closer's Update detaches the sheet, which disables the row inside
    // that call. "sheet out" is written after it because Update goes on. The row never gets an
    // Update of its own.
    EXPECT_EQ(log, (std::vector<std::string>{"row.Start", "row.OnDisable", "sheet out", "row.OnDestroy"}));
    world.Step(0.016f);
    // A further step adds nothing, so no farewell is said twice.
    EXPECT_EQ(log.size(), 4u);
}

TEST_F(SceneTest, AnExceptionInOneComponentIsLoggedAndTheFrameGoesOn) {
    struct Thrower : Component {
        void Update() override { throw std::runtime_error("boom"); }
    };
    std::vector<std::string> errors;
    // The subscription must be kept in a variable, since listening ends when it is destroyed.
    auto sub = platform.Log.Listen([&](const std::string& m, const std::string&, LogLevel l) {
        if (l == LogLevel::Exception) errors.push_back(m);
    });
    GameObject* o = world.CreateObject("o");
    o->AddComponent<Thrower>();
    // Added after the thrower on the same object, so its Update comes later and shows that the
    // exception cut short one component only.
    o->AddComponent<Recorder>(&log, "r");
    world.Step(0.016f);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0], "std::runtime_error: boom");
    EXPECT_NE(std::find(log.begin(), log.end(), "r.Update"), log.end());
}

TEST_F(SceneTest, FindSkipsInactiveObjects) {
    GameObject* a = world.CreateObject("a");
    a->CreateChild("target")->SetTag("MainCamera");
    // Found first while all is on, so that the miss below can only come from switching off the
    // parent; the target itself is never switched off.
    EXPECT_NE(world.Find("target"), nullptr);
    EXPECT_NE(world.FindWithTag("MainCamera"), nullptr);
    a->SetActive(false);
    EXPECT_EQ(world.Find("target"), nullptr);
}

}  // namespace
}  // namespace tommerly::engine
