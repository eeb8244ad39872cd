/*
 * Compiles one component that exercises the templates in the engine's public headers: field and
 * method reflection, coroutines, component lookup and cloning. Nothing calls Use; its worth is
 * that these templates must instantiate and the static_assert must hold for the build to pass.
 */
#include "engine/core/Engine.h"
#include "engine/core/Event.h"
#include "engine/core/GameObject.h"
#include "engine/core/Instantiate.h"
#include "engine/core/RectTransform.h"
#include "engine/core/Registry.h"
#include "engine/core/Routine.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"

namespace {
enum class Side { Left, Right };
}
// A specialization must sit in a scope that encloses the template, so the unnamed namespace closes
// here and opens again below.
template <>
struct engine::EnumNames<Side> {
  static constexpr std::array<std::pair<Side, std::string_view>, 2> values{
      {{Side::Left, "Left"}, {Side::Right, "Right"}}};
};
namespace {
struct Probe : engine::Component {
  int a = 0;
  float b = 0;
  std::string s;
  Side side = Side::Left;
  std::vector<engine::Ref<engine::GameObject>> list;
  engine::Ref<engine::Transform> t;
  engine::Ref<Probe> self;
  engine::Color c;
  engine::Vector3 v;
  engine::Event onClick;
  void Update() override {}
  void Go(int) {}
  void Go2() {}
  void Go3(Probe& p) { (void)p; }
  engine::Routine R() {
    co_await engine::WaitForSeconds{1};
    co_await engine::NextFrame{};
    co_await engine::WaitUntil{[] {
      return true;
    }};
    co_await R2();
    co_await engine::AsyncOperation::Create();
  }
  engine::Routine R2() { co_return; }
  static void Reflect(engine::TypeBuilder& t) {
    t.Field("a", &Probe::a).Field("b", &Probe::b).Field("s", &Probe::s).Field("side", &Probe::side);
    t.Field("list", &Probe::list).Field("t", &Probe::t).Field("self", &Probe::self);
    t.Field("c", &Probe::c).Field("v", &Probe::v).Field("onClick", &Probe::onClick);
    // The handlers take an int, nothing and a component reference, so three argument forms get
    // bound.
    t.Method("Go", &Probe::Go).Method("Go2", &Probe::Go2).Method("Go3", &Probe::Go3);
  }
};
[[maybe_unused]] void Use(engine::GameObject& g) {
  auto& p = g.AddComponent<Probe>();
  g.AddComponent<engine::RectTransform>();
  p.StartCoroutine(p.R());
  (void)g.GetComponentInAncestors<Probe>();
  (void)engine::Instantiate(p);
  // Update is the one callback Probe overrides, so the mask must hold its bit alone.
  static_assert(engine::detail::CallbackMask<Probe>() == 2);
}
}  // namespace
