#include <gtest/gtest.h>

#include "engine/platform/platform.h"
#include "engine/scene/game_object.h"
#include "engine/scene/weak_ref.h"
#include "engine/scene/world.h"

namespace tommerly::engine {
namespace {

struct Probe : Component {};

class WeakRefTest : public ::testing::Test {
  protected:
    WeakRefTest() { platform.Log.SetPrinting(false); }
    Platform platform;
    World world{platform};
};

// A handle reads empty from the moment Destroy is called, through the free at the end of the frame, for the
// object, its transform, its components and everything under it.
TEST_F(WeakRefTest, ReadsEmptyOnceDestroyedAndAfterTheFree) {
    GameObject* parent = world.CreateObject("parent");
    GameObject* child = parent->CreateChild("child");
    Probe* probe = child->AddComponent<Probe>();
    WeakRef<GameObject> p(parent), c(child);
    WeakRef<Transform> t(&child->GetTransform());
    WeakRef<Probe> q(probe);
    WeakRef<Component> asBase(q);
    ASSERT_EQ(c.Get(), child);
    ASSERT_EQ(t.Get(), &child->GetTransform());
    ASSERT_EQ(asBase.Get(), probe);

    world.Destroy(parent);
    EXPECT_FALSE(p);
    EXPECT_FALSE(c);
    EXPECT_FALSE(t);
    EXPECT_FALSE(q);
    EXPECT_FALSE(asBase);
    EXPECT_TRUE(c.Expired());
    world.Step(1.0f / 60);  // freed now
    EXPECT_EQ(c.Get(), nullptr);
    EXPECT_EQ(q.Get(), nullptr);
    EXPECT_EQ(world.Find("child"), nullptr);
}

TEST_F(WeakRefTest, ADestroyedComponentLeavesItsObjectAndAnEmptyHandleIsNotExpired) {
    GameObject* o = world.CreateObject("o");
    Probe* probe = o->AddComponent<Probe>();
    WeakRef<Probe> q(probe);
    WeakRef<GameObject> obj(o);
    world.Destroy(probe);
    EXPECT_FALSE(q);
    EXPECT_EQ(o->GetComponent<Probe>(), nullptr);
    world.Step(1.0f / 60);
    EXPECT_EQ(obj.Get(), o);

    WeakRef<Probe> never;
    EXPECT_FALSE(never);
    EXPECT_FALSE(never.Expired());
}

// A child destroyed earlier in the frame is not found by name, so a rebuild that makes a namesake finds
// only the new one.
TEST_F(WeakRefTest, ChildLookupsSkipDestroyedChildren) {
    GameObject* o = world.CreateObject("o");
    GameObject* old = o->CreateChild("Content");
    world.Destroy(old);
    EXPECT_EQ(o->FindChild("Content"), nullptr);
    GameObject* fresh = o->CreateChild("Content");
    EXPECT_EQ(o->FindChild("Content"), fresh);
}

}  // namespace
}  // namespace tommerly::engine
