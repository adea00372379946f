// Edit commands and the undo controller, with page objects that count their
// deletion, so ownership faults show as leaks or double deletions.
#include "PageFixture.h"
#include "diary/model/EditCommands.h"
#include "diary/model/UndoController.h"

using namespace pagetest;

namespace {

// Counts every CountedPhoto destroyed, whoever deletes it, so a check on it tells both that a
// photo went and that it went only once.
int g_deleted = 0;

class CountedPhoto : public CPhotoObj {
 public:
  // The box is a square of side 100 with the same offset on both axes: left 200 gives {200, 200,
  // 300, 300}.
  CountedPhoto(int left = 0) { SetRect({left, left, left + 100, left + 100}); }
  ~CountedPhoto() override { ++g_deleted; }
};

// A command that logs its replays.
class LoggedCmd : public CAbstractCmd {
 public:
  LoggedCmd(std::string name, std::string* log) : name_(std::move(name)), log_(log) {}
  // Writes to the log on destruction, so the string must outlive the command; the test declares it
  // before the controller for that reason.
  ~LoggedCmd() override { *log_ += "~" + name_; }
  int Redo() override {
    *log_ += "R" + name_;
    return 0;
  }
  int Undo() override {
    *log_ += "U" + name_;
    return 0;
  }

 private:
  std::string name_;
  std::string* log_;
};

class CommandsTest : public PageTest {
 protected:
  void SetUp() override {
    PageTest::SetUp();
    // Photos destroyed while an earlier test was ending are still in the count, so each test
    // starts it again from zero.
    g_deleted = 0;
  }
};

}  // namespace

TEST_F(CommandsTest, ControllerDropsUndoneCommandsOnANewOneAndReplaysInOrder) {
  std::string log;
  COperationCtrl ctrl;
  // Both stacks are empty and a null command is refused, so these three calls must change nothing.
  ctrl.Undo();
  ctrl.Redo();
  ctrl.AddCommand(nullptr);
  EXPECT_FALSE(ctrl.CanUndo());
  EXPECT_FALSE(ctrl.CanRedo());

  auto* a = new LoggedCmd("A", &log);
  ctrl.AddCommand(a);
  EXPECT_EQ(log, "");  // recording never applies
  ctrl.AddCommand(new LoggedCmd("B", &log));
  ctrl.Undo();
  // At this point A can be undone and B redone. Adding C deletes B without replaying it, which
  // gives "UB~B" and leaves A and C to undo.
  ctrl.AddCommand(new LoggedCmd("C", &log));
  EXPECT_EQ(log, "UB~B");
  EXPECT_FALSE(ctrl.CanRedo());
  ASSERT_EQ(ctrl.GetUndoStack().size(), 2u);
  EXPECT_EQ(ctrl.GetUndoStack()[0], a);

  log.clear();
  ctrl.Undo();
  ctrl.Undo();
  ctrl.Undo();  // nothing left
  // The undos ran C, then A, so A lies on top of the redo stack and comes back first. C stays
  // there alone.
  ctrl.Redo();
  EXPECT_EQ(log, "UCUARA");
  EXPECT_EQ(ctrl.GetUndoStack(), std::vector<CAbstractCmd*>{a});
  EXPECT_EQ(ctrl.GetRedoStack().size(), 1u);
  log.clear();
  // The undo stack is emptied before the redo stack, hence A before C.
  ctrl.Clear();
  EXPECT_EQ(log, "~A~C");
  EXPECT_FALSE(ctrl.CanUndo());
  EXPECT_FALSE(ctrl.CanRedo());
}

TEST_F(CommandsTest, AnUndoneAdditionIsDeletedWithItsCommandAndRedoPutsItBack) {
  CDiaryPageDoc doc(1);
  auto* first = new CountedPhoto(0);
  auto* added = new CountedPhoto(100);
  auto* last = new CountedPhoto(200);
  for (CBaseObj* o : {static_cast<CBaseObj*>(first), static_cast<CBaseObj*>(added), static_cast<CBaseObj*>(last)})
    doc.AppendObject(o);
  {
    // The inner scope destroys the controller, and the commands it owns, before the deletions are
    // counted.
    COperationCtrl ctrl;
    auto* add = new CAddCmd;
    add->m_pObject = added;
    add->m_pDoc = &doc;
    // The photo is already on the page, so the command is recorded without being run; the first
    // Undo takes the photo out of position 1.
    ctrl.AddCommand(add);
    ctrl.Undo();
    EXPECT_EQ(doc.IndexOf(added), -1);
    // Ownership follows the page: the command owns the photo while it is off the page and gives it
    // up when Redo puts it back. That way just one side deletes it.
    EXPECT_EQ(add->m_bOwnsObject, 1);
    ctrl.Redo();  // back where the undo took it from
    EXPECT_EQ(doc.IndexOf(added), 1);
    EXPECT_EQ(add->m_bOwnsObject, 0);
    ctrl.Undo();
    EXPECT_EQ(g_deleted, 0);
  }  // the controller goes with the undone addition
  EXPECT_EQ(g_deleted, 1);
  EXPECT_EQ(doc.GetObjectCount(), 2);

  // A fresh addition redone appends at the end.
  CAddCmd add;
  auto* more = new CountedPhoto(300);
  add.m_pObject = more;
  add.m_pDoc = &doc;
  // No undo has noted a position for this command, so the photo goes after the two that remain, at
  // index 2.
  EXPECT_EQ(add.Redo(), 1);
  EXPECT_EQ(doc.IndexOf(more), 2);
  CAddCmd empty;
  EXPECT_EQ(empty.Redo(), 0);
  EXPECT_EQ(empty.Undo(), 0);
}

TEST_F(CommandsTest, ADeletionOwnsItsObjectWhileItStandsAndUndoRestoresThePosition) {
  CDiaryPageDoc doc(1);
  std::vector<CountedPhoto*> o;
  for (int i = 0; i < 4; ++i) {
    o.push_back(new CountedPhoto(i * 100));
    doc.AppendObject(o.back());
  }
  COperationCtrl ctrl;
  // The canvas removes the object, then records where it stood.
  doc.RemoveObject(o[1]);
  auto* del = new CDelCmd;
  del->m_pObject = o[1];
  del->m_pDoc = &doc;
  // The index is the one held before the removal, so Undo can put the photo back between o[0] and
  // o[2].
  del->m_nIndex = 1;
  ctrl.AddCommand(del);
  ctrl.Undo();
  EXPECT_EQ(doc.IndexOf(o[1]), 1);
  EXPECT_EQ(del->m_bOwnsObject, 0);
  ctrl.Redo();
  EXPECT_EQ(doc.IndexOf(o[1]), -1);
  // A second round shows that ownership can change hands repeatedly. It ends on Redo, so the
  // command owns the photo when the history is cleared.
  ctrl.Undo();
  ctrl.Redo();
  EXPECT_EQ(g_deleted, 0);
  ctrl.Clear();  // the deletion stands: the object goes with it, once
  EXPECT_EQ(g_deleted, 1);
  EXPECT_EQ(doc.GetObjectCount(), 3);

  // A deletion undone, then dropped from the history, leaves the object.
  doc.RemoveObject(o[3]);
  // m_nIndex is left as constructed. The page holds o[0] and o[2] here, so appending puts o[3] at
  // index 2.
  auto* kept = new CDelCmd;
  kept->m_pObject = o[3];
  kept->m_pDoc = &doc;
  ctrl.AddCommand(kept);
  ctrl.Undo();
  EXPECT_EQ(doc.IndexOf(o[3]), 2);  // position unknown: the end
  ctrl.Clear();
  // The count is still the one for o[1]: Undo had handed o[3] back to the page.
  EXPECT_EQ(g_deleted, 1);
  EXPECT_EQ(doc.GetObjectCount(), 3);
}

TEST_F(CommandsTest, LayerCommandsReplayTheExactPositions) {
  CDiaryPageDoc doc(1);
  std::vector<CBaseObj*> o;
  for (int i = 0; i < 6; ++i) {
    o.push_back(new CountedPhoto(i * 50));
    doc.AppendObject(o.back());
  }
  // Of six objects, one goes to the front, one to the end, two swap with a neighbour in either
  // direction, and one passes over several.
  struct Case {
    int from, to;
  } cases[] = {{3, 0}, {3, 5}, {2, 3}, {4, 3}, {1, 4}};
  for (const Case& c : cases) {
    // The page is not reset between cases, so the object is looked up by its current position, not
    // in o.
    CBaseObj* moved = doc.GetObjectAt(c.from);
    // A copy, since the moves below reorder the page's own list.
    const std::vector<CBaseObj*> before = doc.GetObjects();
    doc.MoveObjectTo(moved, c.to);  // the canvas's own move
    const std::vector<CBaseObj*> after = doc.GetObjects();
    CLayerCmd cmd(&doc, moved, c.from, c.to);
    cmd.Undo();
    EXPECT_EQ(doc.GetObjects(), before) << c.from << "->" << c.to;
    cmd.Redo();
    EXPECT_EQ(doc.GetObjects(), after) << c.from << "->" << c.to;
    // The object never leaves the page, and the command is destroyed at the end of each round; if
    // it owned the photo, it would take it along.
    EXPECT_EQ(cmd.m_bOwnsObject, 0);
  }
  EXPECT_EQ(g_deleted, 0);
}

TEST_F(CommandsTest, GeometryAndLockCommandsUndoExactly) {
  CDiaryPageDoc doc(1);
  auto* photo = new CountedPhoto(100);
  doc.AppendObject(photo);
  // Kept by value: GetRect gives access to the photo's own box, which the commands change.
  const RECT start = photo->GetRect();

  CMoveCmd move;
  move.m_pObject = photo;
  move.dx = 5;
  move.dy = -3;
  // The move is made by hand first, as the command stands for one already done; that is why Undo
  // comes before Redo.
  photo->Move(5, -3);
  move.Undo();
  EXPECT_TRUE(::EqualRect(&photo->GetRect(), &start));
  move.Redo();
  EXPECT_EQ(photo->GetRect().left, start.left + 5);
  EXPECT_EQ(photo->GetRect().top, start.top - 3);
  move.Undo();

  // A turn by the rotation handle and its undo give back the exact angle.
  const POINT c = photo->GetCenter();
  CFlexCmd turn;
  turn.m_pObject = photo;
  turn.m_nHandle = HANDLE_ROTATE;
  // The box is back at {100, 100, 200, 200}, so the handle goes from (250, 150) to (150, 250), a
  // quarter turn about the centre.
  turn.x1 = c.x + 100, turn.y1 = c.y;
  turn.x2 = c.x, turn.y2 = c.y + 100;
  turn.Redo();
  EXPECT_NE(photo->GetAngle(), 0.0);
  // The comparison is exact, so Undo may leave no rounding residue in the angle.
  turn.Undo();
  EXPECT_EQ(photo->GetAngle(), 0.0);

  CRectPositionCmd position;
  EXPECT_EQ(position.Redo(), 0);
  position.m_pObject = photo;
  position.m_rcNew = RECT{10, 20, 30, 40};
  position.m_rcOld = start;
  EXPECT_EQ(position.Redo(), 1);
  EXPECT_EQ(photo->GetRect().bottom, 40);
  EXPECT_EQ(position.Undo(), 1);
  EXPECT_TRUE(::EqualRect(&photo->GetRect(), &start));

  CObjLockCmd lock;
  lock.m_pObject = photo;
  EXPECT_EQ(lock.Redo(), 1);
  EXPECT_TRUE(photo->IsLocked());
  EXPECT_EQ(lock.Undo(), 1);
  EXPECT_FALSE(photo->IsLocked());

  CMoveCmd none;
  EXPECT_EQ(none.Redo(), 0);  // no target: nothing happens
}

TEST_F(CommandsTest, PictureCommandsApplyTheNewAndTheOldPath) {
  const std::wstring frame = WriteFlat(files_.wpath() + L"leaf.png", 100, 100, 0xFF008000);
  WriteFlat(files_.wpath() + L"leafMask.png", 100, 100, 0xFFFFFFFF);
  const std::wstring picture = WriteFlat(files_.wpath() + L"pic.png", 60, 40, 0xFF0000FF);
  CDiaryPageDoc doc(1);
  auto* photo = new CountedPhoto(100);
  doc.AppendObject(photo);

  // The command takes the current path as the old one when it is built, so it must be made before
  // the frame changes; the new path is supplied afterwards.
  CPhotoImageCmd frameCmd(CPhotoImageCmd::kFrame, photo, &doc);
  EXPECT_EQ(frameCmd.m_strOldPath, L"");
  ASSERT_EQ(photo->SetFrame(frame), 0);  // the canvas's own change
  frameCmd.SetNewPath(frame);
  // An empty old path has to clear the loaded frame image as well as the name.
  frameCmd.Undo();
  EXPECT_EQ(photo->Frame, L"");
  EXPECT_EQ(photo->m_pFrameImage, nullptr);
  frameCmd.Redo();
  EXPECT_EQ(photo->Frame, frame);
  EXPECT_NE(photo->m_pFrameImage, nullptr);

  CPhotoImageCmd imageCmd(CPhotoImageCmd::kImage, photo, &doc);
  ASSERT_EQ(photo->SetImage(picture), 0);
  imageCmd.SetNewPath(picture);
  imageCmd.Undo();  // the photo had no picture before
  EXPECT_EQ(photo->ImagePath, L"");
  EXPECT_EQ(photo->GetPicture(), nullptr);
  imageCmd.Redo();
  EXPECT_EQ(photo->ImagePath, picture);
  EXPECT_NE(photo->GetPicture(), nullptr);
  EXPECT_EQ(g_deleted, 0);
}

TEST_F(CommandsTest, UndoingABackgroundWhoseFileWentShowsTheMessageAndKeepsTheCurrentOne) {
  const std::wstring old = WriteFlat(files_.wpath() + L"old.png", 40, 30, 0xFF0000FF);
  const std::wstring next = WriteFlat(files_.wpath() + L"new.png", 80, 60, 0xFF00FF00);
  CDiaryPageDoc doc(1);
  ASSERT_EQ(doc.SetBackground(old), 1);
  // Without a photo, the old path comes from the page's background, so this must precede the
  // second SetBackground.
  CPhotoImageCmd cmd(CPhotoImageCmd::kBackground, nullptr, &doc);
  ASSERT_EQ(doc.SetBackground(next), 1);
  cmd.SetNewPath(next);
  ASSERT_TRUE(::DeleteFileW(old.c_str()));
  int shown = 0;
  // Armed before Undo, because a message box would otherwise wait for someone to close it.
  DismissNextBox(&shown);
  cmd.Undo();
  EXPECT_EQ(shown, 1);
  EXPECT_EQ(doc.GetBackgroundPath(), next);
  // The width tells the pictures apart: new.png is 80 wide, old.png 40.
  EXPECT_EQ(doc.GetBackground()->GetWidth(), 80u);
}
