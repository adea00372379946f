// CHtmlView: a view whose pages are shown by the desktop's web browser.
// Navigate2 hands an address to the desktop's opener; a listener on the
// loopback address (GetLoopbackUrl) receives the browser when a page sends
// it back to the program, and answers it with a short page (a refusal page
// for a request not at its own address or without the key the view waits
// for). Every finished navigation reaches OnNavigateComplete2 on the view's
// own thread, with the address the opener took (an empty one is reported
// without opening anything) or the full address the browser asked the
// listener for.
#pragma once

#include <deque>
#include <memory>
#include <mutex>
#include <string>

#include "mfc/View.h"

class CHtmlView : public CView {
  DECLARE_DYNAMIC(CHtmlView)

 public:
  CHtmlView();
  ~CHtmlView() override;

  // Opens `lpszURL` in the browser. FALSE, and nothing reported, when the
  // opener could not be started. The other arguments are not used.
  BOOL Navigate2(LPCTSTR lpszURL, DWORD dwFlags = 0, LPCTSTR lpszTargetFrameName = nullptr,
                 LPCTSTR lpszHeaders = nullptr, LPVOID lpvPostData = nullptr, DWORD dwPostDataLen = 0);
  // The address of the last finished navigation.
  CString GetLocationURL() const { return m_strLocation; }
  // "http://127.0.0.1:<port>/", the listener started on first use on a port
  // of the system's choosing; empty when it cannot listen.
  CString GetLoopbackUrl();
  // From now on the listener takes the browser back only when the query
  // carries `name` with `value` (with an empty value, no return at all);
  // other returns get the refusal page and are not reported. Without a
  // name, as at first, any return at the listener's own address is taken.
  void SetLoopbackReturnKey(const CString& name, const CString& value);

  // A navigation finished; the view does nothing with it by default.
  virtual void OnNavigateComplete2(LPCTSTR strURL);
  // The view paints white.
  void OnDraw(CDC* pDC) override;

 protected:
  // The text of the page the listener answers with ("授权完成，请回到
  // <application> 继续发布。"); read when the listener starts.
  virtual CString GetLoopbackPageText() const;
  // The text of the page a refused request gets; read when the listener starts.
  virtual CString GetLoopbackRefusalText() const;

  afx_msg void OnDestroy();
  afx_msg LRESULT OnNavigationDone(WPARAM wParam, LPARAM lParam);
  DECLARE_MESSAGE_MAP()

 private:
  class Listener;
  friend class Listener;
  // Called on any thread: queues the address and wakes the view's thread.
  void QueueNavigation(const CString& url);
  void StopListener();

  CString m_strLocation;
  std::unique_ptr<Listener> m_listener;
  std::string m_returnKeyName, m_returnKeyValue;  // UTF-8
  std::mutex m_mutex;
  std::deque<CString> m_done;  // finished navigations not yet reported
};
