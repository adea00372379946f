// Resize, turn and fit commands that the canvas records. The commands replay
// a drag between two handle anchors, and an anchor is a whole-pixel point
// turned by a whole-degree angle, so a replay can land a pixel or a fraction
// of a degree away from what the drag did. These keep the box and the angle
// the object had before and after the change and put them back after the
// replay: undo and redo then restore the page exactly, while the recorded
// anchors stay what the command reports.
#pragma once

#include "diary/model/EditCommands.h"
#include "diary/objects/BaseObj.h"

struct ObjectBox {
  RECT rect{0, 0, 0, 0};
  double angle = 0.0;

  static ObjectBox Of(const CBaseObj* object) {
    ObjectBox box;
    if (object) {
      box.rect = object->GetRect();
      box.angle = object->GetAngle();
    }
    return box;
  }
  void ApplyTo(CBaseObj* object) const {
    if (!object) return;
    object->SetRect(rect);
    object->SetAngle(angle);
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
