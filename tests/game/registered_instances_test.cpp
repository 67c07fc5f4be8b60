// The classes that keep the first live instance: a second one destroys its own object,
// and each class keeps a registration of its own.
#include "engine/core/log.h"
#include "engine/core/scene.h"
#include "engine/core/scene_object.h"
#include "engine/runtime/engine.h"
#include "game/race/game_manager.h"
#include "game/race/movement.h"
#include "game/rivals/rival_horses.h"

#include <gtest/gtest.h>

#include <memory>

namespace gallop::game {
namespace {

template <class T> class FirstInstanceKept : public ::testing::Test {};

using FirstInstanceClasses =
    ::testing::Types<GameManager, Movement, Movement1, Movement2, Movement3, Movement4, Movement5>;
TYPED_TEST_SUITE(FirstInstanceKept, FirstInstanceClasses);

TYPED_TEST(FirstInstanceKept, ASecondInstanceDestroysItsOwnObject) {
  LogCapture quiet; // rivals without their markers say so; not what this test is about
  Engine e;
  auto scene = std::make_unique<Scene>("sand", 2);
  SceneObject& first = scene->create("First");
  TypeParam& a = first.add<TypeParam>();
  SceneObject& second = scene->create("Second");
  second.add<TypeParam>();
  SceneObject& bystander = scene->create("Bystander");
  Handle<SceneObject> secondHandle(&second); // the object is freed at the end of the step
  e.scenes.setActive(std::move(scene));
  e.step(1.0f / 60.0f);
  EXPECT_EQ(TypeParam::Instance.get(), &a);
  EXPECT_TRUE(first.alive());
  EXPECT_TRUE(bystander.alive()) << "only the newcomer's own object goes";
  EXPECT_FALSE(secondHandle);
}

} // namespace
} // namespace gallop::game
