// Message maps: the static tables that bind window messages and commands to
// member functions, and CCmdTarget, the root of every class that has one.
//
// A class declares its map with DECLARE_MESSAGE_MAP() and defines it in its
// .cpp between BEGIN_MESSAGE_MAP(Class, Base) and END_MESSAGE_MAP(). Each map
// points to its base class's map; a message is looked up in the most derived
// map first and then along the chain, and the first matching row handles it.
#pragma once

#include <windows.h>

class CCmdTarget;

namespace winframe {

// One row of a map. Window messages match on message alone (code and id are
// 0); WM_COMMAND rows match on the notification code and the control or
// command id as well. Call runs the member function and gives the message's
// result.
struct MessageMapEntry {
  UINT message;
  UINT code;
  UINT id;
  LRESULT (*call)(CCmdTarget& target, WPARAM wParam, LPARAM lParam);
};

// A class's own rows (ended by a row whose call is null) and its base's map.
struct MessageMap {
  const MessageMap* (*base)();
  const MessageMapEntry* entries;
};

// The row for message (and, for WM_COMMAND, code and id) in map or the maps
// it chains to; null when none matches.
const MessageMapEntry* FindMessageEntry(const MessageMap* map, UINT message, UINT code, UINT id);

// Calls of the shapes of member functions that maps bind.
template <class T, auto F>
LRESULT CallVoid(CCmdTarget& target, WPARAM, LPARAM) {
  (static_cast<T&>(target).*F)();
  return 0;
}

template <class T, auto F>
LRESULT CallReturningHandle(CCmdTarget& target, WPARAM, LPARAM) {
  return reinterpret_cast<LRESULT>((static_cast<T&>(target).*F)());
}

template <class T, auto F>
LRESULT CallHelpInfo(CCmdTarget& target, WPARAM, LPARAM lParam) {
  return (static_cast<T&>(target).*F)(reinterpret_cast<HELPINFO*>(lParam));
}

}  // namespace winframe

// An object that can receive commands through its message map.
class CCmdTarget {
 public:
  CCmdTarget() = default;
  CCmdTarget(const CCmdTarget&) = delete;
  CCmdTarget& operator=(const CCmdTarget&) = delete;
  virtual ~CCmdTarget() = default;

  // Runs the handler that this object's map binds to command id with
  // notification code; false when the map has none.
  virtual bool OnCmdMsg(UINT id, UINT code);

  virtual const winframe::MessageMap* GetMessageMap() const { return GetThisMessageMap(); }

 protected:
  static const winframe::MessageMap* GetThisMessageMap();
};

#define DECLARE_MESSAGE_MAP()                                    \
 protected:                                                      \
  static const ::winframe::MessageMap* GetThisMessageMap();      \
  const ::winframe::MessageMap* GetMessageMap() const override { \
    return GetThisMessageMap();                                  \
  }

// The rows are defined inside a member function of Class so that they may
// name its protected handlers.
#define BEGIN_MESSAGE_MAP(Class, Base)                       \
  const ::winframe::MessageMap* Class::GetThisMessageMap() { \
    using ThisClass [[maybe_unused]] = Class;                \
    using TheBaseClass = Base;                               \
    static constexpr ::winframe::MessageMapEntry entries[] = {
#define END_MESSAGE_MAP()                                                                    \
  { 0, 0, 0, nullptr }                                                                       \
  }                                                                                          \
  ;                                                                                          \
  static constexpr ::winframe::MessageMap map = {&TheBaseClass::GetThisMessageMap, entries}; \
  return &map;                                                                               \
  }

// Rows.
#define ON_COMMAND(id, handler) \
  {WM_COMMAND, 0, (id), &::winframe::CallVoid<ThisClass, &ThisClass::handler>},
#define ON_BN_CLICKED(id, handler) \
  {WM_COMMAND, BN_CLICKED, (id), &::winframe::CallVoid<ThisClass, &ThisClass::handler>},
#define ON_WM_PAINT() {WM_PAINT, 0, 0, &::winframe::CallVoid<ThisClass, &ThisClass::OnPaint>},
#define ON_WM_QUERYDRAGICON() \
  {WM_QUERYDRAGICON, 0, 0,    \
   &::winframe::CallReturningHandle<ThisClass, &ThisClass::OnQueryDragIcon>},
#define ON_WM_HELPINFO() \
  {WM_HELP, 0, 0, &::winframe::CallHelpInfo<ThisClass, &ThisClass::OnHelpInfo>},
