// Thread hooks. WH_MOUSE and WH_KEYBOARD see input messages as they are taken
// from the queue (a hook returning nonzero swallows the message); WH_CBT sees
// windows being created, before their first message. Hooks of one thread run
// newest first.
#include <algorithm>
#include <map>

#include "UserInternal.h"

namespace platform::user {
namespace {

std::mutex g_hookMu;
std::map<HHOOK, DWORD> g_hookThreads;
uintptr_t g_nextHook = 0x30000;

std::vector<Hook> HooksOf(ThreadQueue& q, int type) {
  std::lock_guard<std::mutex> lock(q.mu);
  std::vector<Hook> out;
  for (const Hook& h : q.hooks)
    if (h.type == type) out.push_back(h);
  return out;
}

}  // namespace

bool HasHooks(int type) {
  ThreadQueue& q = CurrentQueue();
  std::lock_guard<std::mutex> lock(q.mu);
  return std::any_of(q.hooks.begin(), q.hooks.end(), [&](const Hook& h) { return h.type == type; });
}

LRESULT CallHooks(int type, int code, WPARAM wParam, LPARAM lParam) {
  std::vector<Hook> chain = HooksOf(CurrentQueue(), type);
  return chain.empty() ? 0 : chain.front().proc(code, wParam, lParam);
}

}  // namespace platform::user

using namespace platform::user;

HHOOK SetWindowsHookExW(int idHook, HOOKPROC proc, HINSTANCE, DWORD threadId) {
  if (!proc || (idHook != WH_MOUSE && idHook != WH_KEYBOARD && idHook != WH_CBT)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  // A hook of no thread in particular watches the calling thread: the
  // programs' windows all live on it.
  if (threadId == 0) threadId = GetCurrentThreadId();
  std::shared_ptr<ThreadQueue> q = QueueOfThread(threadId);
  if (!q) {
    SetLastError(ERROR_INVALID_THREAD_ID);
    return nullptr;
  }
  HHOOK handle;
  {
    std::lock_guard<std::mutex> lock(g_hookMu);
    handle = reinterpret_cast<HHOOK>(g_nextHook);
    g_nextHook += 4;
    g_hookThreads[handle] = threadId;
  }
  std::lock_guard<std::mutex> lock(q->mu);
  q->hooks.insert(q->hooks.begin(), Hook{handle, idHook, proc});
  return handle;
}

BOOL UnhookWindowsHookEx(HHOOK hook) {
  DWORD threadId;
  {
    std::lock_guard<std::mutex> lock(g_hookMu);
    auto it = g_hookThreads.find(hook);
    if (it == g_hookThreads.end()) {
      SetLastError(ERROR_INVALID_HOOK_HANDLE);
      return FALSE;
    }
    threadId = it->second;
    g_hookThreads.erase(it);
  }
  if (std::shared_ptr<ThreadQueue> q = QueueOfThread(threadId)) {
    std::lock_guard<std::mutex> lock(q->mu);
    q->hooks.erase(std::remove_if(q->hooks.begin(), q->hooks.end(), [&](const Hook& h) { return h.handle == hook; }),
                   q->hooks.end());
  }
  return TRUE;
}

LRESULT CallNextHookEx(HHOOK hook, int code, WPARAM wParam, LPARAM lParam) {
  ThreadQueue& q = CurrentQueue();
  HOOKPROC next = nullptr;
  {
    std::lock_guard<std::mutex> lock(q.mu);
    auto it = std::find_if(q.hooks.begin(), q.hooks.end(), [&](const Hook& h) { return h.handle == hook; });
    if (it == q.hooks.end()) return 0;
    const int type = it->type;
    for (++it; it != q.hooks.end(); ++it) {
      if (it->type == type) {
        next = it->proc;
        break;
      }
    }
  }
  return next ? next(code, wParam, lParam) : 0;
}
