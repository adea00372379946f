// Resize, turn and fit commands that the canvas records. The commands replay
// a drag between two handle anchors, and an anchor is a whole-pixel point
// turned by a whole-degree angle, so a replay can land a pixel or a fraction
// of a degree away from what the drag did. These keep the box and the angle
// the object had before and after the change and put them back after the
// replay: undo and redo then restore the page exactly, while the recorded
// anchors stay what the command reports.
//
// A photo's crop follows its box when it is drawn (a resize refits it), and
// a refit after the replay would start from the crop the change left: the
// part of the picture shown and the pending refit go back with the box.
#pragma once

#include "diary/model/EditCommands.h"
#include "objects/BaseObj.h"
#include "objects/PhotoObj.h"

struct ObjectBox {
  RECT rect{0, 0, 0, 0};
  double angle = 0.0;
  bool photo = false;
  RECT crop{0, 0, 0, 0};
  int refit = 0;
  int clamp = 0;

  static ObjectBox Of(const CBaseObj* object) {
    ObjectBox box;
    if (object) {
      box.rect = object->GetRect();
      box.angle = object->GetAngle();
      if (object->GetKind() == OBJ_KIND_PHOTO) {
        const auto* picture = static_cast<const CPhotoObj*>(object);
        box.photo = true;
        box.crop = picture->GetImageRect();
        box.refit = picture->m_bRefit;
        box.clamp = picture->m_bClampRequest;
      }
    }
    return box;
  }
  void ApplyTo(CBaseObj* object) const {
    if (!object) return;
    object->SetRect(rect);
    object->SetAngle(angle);
    if (photo && object->GetKind() == OBJ_KIND_PHOTO) {
      auto* picture = static_cast<CPhotoObj*>(object);
      picture->SetImageRect(crop);
      picture->m_bRefit = refit;
      picture->m_bClampRequest = clamp;
    }
  }
};

template <class Base>
class CExactBoxCmd : public Base {
 public:
  int Redo() override {
    const int result = Base::Redo();
    m_after.ApplyTo(this->m_pObject);
    return result;
  }
  int Undo() override {
    const int result = Base::Undo();
    m_before.ApplyTo(this->m_pObject);
    return result;
  }

  ObjectBox m_before;
  ObjectBox m_after;
};

typedef CExactBoxCmd<CFlexCmd> CExactFlexCmd;
typedef CExactBoxCmd<CRestoreCmd> CExactRestoreCmd;

// A command of an object whose anchor went from `before` to `after`, with the
// box the object had before and the one it has now.
template <class Cmd>
Cmd* NewExactCmd(CBaseObj* object, POINT before, POINT after, const ObjectBox& boxBefore) {
  auto* command = new Cmd;
  command->m_pObject = object;
  command->x1 = before.x;
  command->y1 = before.y;
  command->x2 = after.x;
  command->y2 = after.y;
  command->m_before = boxBefore;
  command->m_after = ObjectBox::Of(object);
  return command;
}

inline CExactFlexCmd* NewExactFlexCmd(CBaseObj* object, int handle, POINT before, POINT after,
                                      const ObjectBox& boxBefore) {
  CExactFlexCmd* command = NewExactCmd<CExactFlexCmd>(object, before, after, boxBefore);
  command->m_nHandle = handle;
  return command;
}
