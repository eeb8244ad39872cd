/*
 * Answers point and ray queries over the enabled colliders, reports trigger entries and passes
 * mouse presses to the object under the pointer. Attach registers UpdateContacts as an engine
 * pump; it compares the current overlaps with the contacts remembered from the last run and
 * notifies handlers of new ones. The contact list is shared by the whole program, and Reset
 * empties it.
 */
#include "engine/world/Physics2D.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/log/CrashLog.h"
#include "engine/log/Log.h"
#include "engine/world/Camera.h"

namespace engine::world {

// Raycast and Linecast obey these two switches; point queries do not read them.
bool Physics2D::queriesHitTriggers = false;
bool Physics2D::queriesStartInColliders = false;

namespace {

bool Live(const Collider2D* c) {
  return c->isActiveAndEnabled();
}

// Contacts seen in the last update, as pairs of handles (a pair is reported once on entry).
struct Contact {
  Ref<Collider2D> a, b;
};
std::vector<Contact>& Contacts() {
  static std::vector<Contact> contacts;
  return contacts;
}

// Calls each active component of the target that implements H. A standard exception is logged per
// handler, so the remaining components still get the call.
template <class H, class F>
void Notify(GameObject& target, F&& call) {
  for (const auto& c : target.components())
    if (c->isActiveAndEnabled())
      if (H* h = dynamic_cast<H*>(c.get())) {
        try {
          call(*h);
        } catch (const std::exception& e) {
          log::Error("A collider handler on {} failed: {}", target.name(), e.what());
          CrashLog::RecordException(e);
        }
      }
}

}  // namespace

void Physics2D::OverlapPointAll(Vector2 p, std::vector<Collider2D*>& out) {
  out.clear();
  for (Collider2D* c : Collider2D::all())
    if (Live(c) && c->OverlapPoint(p)) out.push_back(c);
  // Nearest the camera first (smaller z), later-enabled first on a tie.
  std::reverse(out.begin(), out.end());
  // The stable sort keeps the reversed order among equal z. With A, B and C enabled in that order,
  // A and B at z 0 and C at z 1, the result is B, A, C.
  std::stable_sort(out.begin(), out.end(), [](Collider2D* a, Collider2D* b) {
    return a->transform().position().z < b->transform().position().z;
  });
}

Collider2D* Physics2D::OverlapPoint(Vector2 p) {
  static thread_local std::vector<Collider2D*> hits;
  OverlapPointAll(p, hits);
  return hits.empty() ? nullptr : hits.front();
}

// Turns the ray into a segment and keeps the hit with the smallest t. A direction of no length
// gives an empty hit, and a negative distance means unlimited.
RaycastHit2D Physics2D::Raycast(Vector2 origin, Vector2 dir, float distance) {
  const float len = std::hypot(dir.x, dir.y);
  if (len < 1e-9f) return {};
  const Vector2 unit{dir.x / len, dir.y / len};
  // An unlimited ray is a long segment: the world is a few hundred units across.
  const float reach = distance < 0 ? 1e6f : distance;
  const Vector2 end{origin.x + unit.x * reach, origin.y + unit.y * reach};
  RaycastHit2D best;
  float bestT = std::numeric_limits<float>::max();
  for (Collider2D* c : Collider2D::all()) {
    if (!Live(c)) continue;
    if (c->isTrigger && !queriesHitTriggers) continue;
    // Skips colliders that already contain the origin, so a ray cast from within an object does
    // not report that object.
    if (!queriesStartInColliders && c->OverlapPoint(origin)) continue;
    float t;
    Vector2 n;
    if (c->Intersect(origin, end, t, n) && t < bestT) {
      bestT = t;
      best.collider = c;
      best.fraction = t;
      // t is a share of the reach: 0.4 of a 10-unit ray is 4 units.
      best.distance = t * reach;
      best.point = {origin.x + unit.x * best.distance, origin.y + unit.y * best.distance};
      best.normal = n;
    }
  }
  return best;
}

RaycastHit2D Physics2D::Linecast(Vector2 start, Vector2 end) {
  const Vector2 d = end - start;
  const float len = std::hypot(d.x, d.y);
  if (len < 1e-9f) return {};
  return Raycast(start, d, len);
}

void Physics2D::UpdateContacts() {
  auto& contacts = Contacts();
  // Forget contacts that ended or whose colliders are gone.
  std::erase_if(contacts, [](const Contact& c) {
    return !c.a || !c.b || !Live(c.a.get()) || !Live(c.b.get()) || !Collider2D::Overlap(*c.a, *c.b);
  });
  // The copy's raw pointers are used before any handler runs; the notifications below use Refs
  // instead.
  const auto all = Collider2D::all();  // a handler may enable or disable colliders
  std::vector<std::pair<Ref<Collider2D>, Ref<Collider2D>>> entered;
  for (std::size_t i = 0; i < all.size(); ++i)
    for (std::size_t j = i + 1; j < all.size(); ++j) {
      Collider2D *a = all[i], *b = all[j];
      // A pair needs at least one trigger, two different objects and a Rigidbody2D on or above
      // either one. These tests come before the costlier Overlap.
      if (!Live(a) || !Live(b) || (!a->isTrigger && !b->isTrigger)) continue;
      if (&a->gameObject() == &b->gameObject()) continue;
      if (!a->GetComponentInParent<Rigidbody2D>() && !b->GetComponentInParent<Rigidbody2D>())
        continue;
      // Both orders are compared, because a collider that was disabled and enabled again moves to
      // the end of the list.
      const bool known = std::any_of(contacts.begin(), contacts.end(), [&](const Contact& c) {
        return (c.a.get() == a && c.b.get() == b) || (c.a.get() == b && c.b.get() == a);
      });
      if (known || !Collider2D::Overlap(*a, *b)) continue;
      contacts.push_back({a, b});
      entered.emplace_back(a, b);
    }
  // Handlers run after the scan is complete. The Refs are tested before each side's turn, since
  // the first side's handlers may have destroyed either collider.
  for (auto& [a, b] : entered) {
    if (a && b)
      Notify<ITriggerEnter2DHandler>(a->gameObject(), [&](auto& h) { h.OnTriggerEnter2D(*b); });
    if (a && b)
      Notify<ITriggerEnter2DHandler>(b->gameObject(), [&](auto& h) { h.OnTriggerEnter2D(*a); });
  }
}

void Physics2D::SendMouseDown(Vector2 screen) {
  Camera* cam = Camera::main();
  if (!cam) return;
  const Vector3 w = cam->ScreenToWorldPoint({screen.x, screen.y, 0});
  // The frontmost collider alone gets the press; those behind it are not told.
  Collider2D* hit = OverlapPoint({w.x, w.y});
  if (!hit) return;
  Notify<IMouseDownHandler>(hit->gameObject(), [](IMouseDownHandler& h) { h.OnMouseDown(); });
}

void Physics2D::Attach(Engine& engine) {
  // Contacts left from an earlier run would count as known and hold back their first entry report.
  Reset();
  engine.AddPump([] { UpdateContacts(); });
}

void Physics2D::Reset() {
  Contacts().clear();
}

}  // namespace engine::world
