// The graph manager: the filters of one graph, their connections, the play
// state, the clock, seeking, the event queue and the volume.
//
// The clock: while the graph runs the position is the position at the start
// of the run plus the time since, up to the stop position; a watcher thread
// queues EC_COMPLETE when the position reaches it. Pausing from stopped cues
// the picture at the position through every decoder (so a grabber has it
// once Pause or Run returns); so does a seek while paused.
#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cwchar>
#include <deque>
#include <mutex>
#include <thread>

#include "Filters.h"
#include "user/WinUser.h"

namespace platform::media {

namespace {
using Clock = std::chrono::steady_clock;

REFERENCE_TIME Since(Clock::time_point start) {
  // Media time counts 100 ns units, so nanoseconds are divided by 100: 1 ms of steady clock is
  // 1,000,000 ns and gives 10,000 units.
  return std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now() - start).count() / 100;
}

// A queued event owns nothing: both parameters are plain values, which is why FreeEventParams has
// no work to do.
struct Event {
  long code;
  LONG_PTR param1;
  LONG_PTR param2;
};
}  // namespace

// Two locks split the state: mu_ guards the filter list and is taken first, clockMu_ guards the
// clock and the event queue and is taken second. Filters are called with mu_ held but clockMu_
// released, except for the duration queries the clock itself makes. Every change to the clock
// raises epoch_ and notifies clockCv_, which is how the watcher and streamer threads learn that
// the wait they computed is out of date.
class FilterGraph : public IGraphBuilder,
                    public IMediaControl,
                    public IMediaEventEx,
                    public IMediaSeeking,
                    public IMediaPosition,
                    public IBasicAudio {
 public:
  // Both threads start inside the initializer list and use the other members at once, so watcher_
  // and streamer_ must stay the last members declared; a field declared after them could be read
  // before it is constructed.
  FilterGraph() : watcher_([this] { Watch(); }), streamer_([this] { Stream(); }) {}

  // ---- IUnknown ----
  HRESULT QueryInterface(REFIID iid, void** out) override {
    if (!out) return E_POINTER;
    void* found = nullptr;
    // Several bases derive from IUnknown, so the cast names one of them. IUnknown is answered
    // through IGraphBuilder each time, which keeps the pointer the same on every query, as COM
    // identity requires.
    if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, IID_IGraphBuilder) || IsEqualIID(iid, IID_IFilterGraph))
      found = static_cast<IGraphBuilder*>(this);
    else if (IsEqualIID(iid, IID_IMediaControl))
      found = static_cast<IMediaControl*>(this);
    else if (IsEqualIID(iid, IID_IMediaEventEx) || IsEqualIID(iid, IID_IMediaEvent))
      found = static_cast<IMediaEventEx*>(this);
    else if (IsEqualIID(iid, IID_IMediaSeeking))
      found = static_cast<IMediaSeeking*>(this);
    else if (IsEqualIID(iid, IID_IMediaPosition))
      found = static_cast<IMediaPosition*>(this);
    else if (IsEqualIID(iid, IID_IBasicAudio))
      found = static_cast<IBasicAudio*>(this);
    *out = found;
    if (!found) return E_NOINTERFACE;
    AddRef();
    return S_OK;
  }
  ULONG AddRef() override { return ++refs_; }
  ULONG Release() override {
    const ULONG left = --refs_;
    if (!left) delete this;
    return left;
  }

  // ---- IFilterGraph ----
  HRESULT AddFilter(IBaseFilter* filter, LPCWSTR name) override {
    // Only filters built on the layer's own Filter class can join. A null pointer and a foreign
    // IBaseFilter both fail the cast and get the same E_POINTER.
    Filter* f = dynamic_cast<Filter*>(filter);
    if (!f) return E_POINTER;
    std::lock_guard<std::recursive_mutex> lock(mu_);
    if (std::find(filters_.begin(), filters_.end(), f) != filters_.end()) return VFW_E_DUPLICATE_NAME;
    if (f->Graph()) return E_UNEXPECTED;
    std::wstring unique = name && *name ? std::wstring(name) : std::wstring(L"Filter");
    HRESULT result = S_OK;
    // A taken name gets a number until it is free: with "Decoder" and "Decoder 1" present, a third
    // "Decoder" becomes "Decoder 2". VFW_S_DUPLICATE_NAME is a success code, so callers testing
    // with SUCCEEDED carry on.
    for (int n = 1; FindByName(unique); ++n) {
      unique = (name && *name ? std::wstring(name) : std::wstring(L"Filter")) + L" " + std::to_wstring(n + 0);
      result = VFW_S_DUPLICATE_NAME;
    }
    // The graph holds its own reference for as long as the filter is in filters_; RemoveFilter or
    // the destructor gives it back. The caller's reference is untouched.
    f->AddRef();
    f->JoinGraph(this, unique);
    filters_.push_back(f);
    return result;
  }
  HRESULT RemoveFilter(IBaseFilter* filter) override {
    Filter* f = dynamic_cast<Filter*>(filter);
    std::lock_guard<std::recursive_mutex> lock(mu_);
    auto it = std::find(filters_.begin(), filters_.end(), f);
    if (!f || it == filters_.end()) return VFW_E_NOT_FOUND;
    // The filter leaves the list first, is then disconnected and detached, and is released last,
    // because that Release may drop the final reference and nothing may touch f afterwards.
    filters_.erase(it);
    f->DisconnectAll();
    f->JoinGraph(nullptr, std::wstring());
    f->Release();
    return S_OK;
  }
  HRESULT EnumFilters(IEnumFilters**) override { return E_NOTIMPL; }
  HRESULT FindFilterByName(LPCWSTR name, IBaseFilter** filter) override {
    if (!name || !filter) return E_POINTER;
    std::lock_guard<std::recursive_mutex> lock(mu_);
    *filter = FindByName(name);
    if (!*filter) return VFW_E_NOT_FOUND;
    (*filter)->AddRef();
    return S_OK;
  }
  HRESULT ConnectDirect(IPin* out, IPin* in, const AM_MEDIA_TYPE* type) override {
    Pin* o = dynamic_cast<Pin*>(out);
    Pin* i = dynamic_cast<Pin*>(in);
    if (!o || !i) return E_POINTER;
    std::lock_guard<std::recursive_mutex> lock(mu_);
    if (o->Owner()->Graph() != this || i->Owner()->Graph() != this) return VFW_E_NOT_IN_GRAPH;
    // Connections change only while the graph is stopped, so the streamer, which plays filters
    // only in the running state, does not meet a half-made one.
    if (state_ != State_Stopped) return VFW_E_WRONG_STATE;
    return o->Connect(i, type);
  }
  HRESULT Disconnect(IPin* pin) override {
    Pin* p = dynamic_cast<Pin*>(pin);
    if (!p) return E_POINTER;
    std::lock_guard<std::recursive_mutex> lock(mu_);
    if (state_ != State_Stopped) return VFW_E_WRONG_STATE;
    return p->Disconnect();
  }

  // ---- IGraphBuilder ----
  HRESULT Connect(IPin* out, IPin* in) override {
    std::lock_guard<std::recursive_mutex> lock(mu_);
    const HRESULT hr = ConnectDirect(out, in, nullptr);
    // These failures have causes a decoder in between cannot cure, so they go straight back. Other
    // failures, such as a refused media type, lead to the attempt through a decoder.
    if (SUCCEEDED(hr) || hr == VFW_E_ALREADY_CONNECTED || hr == VFW_E_WRONG_STATE || hr == VFW_E_NOT_IN_GRAPH)
      return hr;
    // Through a decoder of the layer.
    Pin* o = dynamic_cast<Pin*>(out);
    Filter* decoder = DecoderFor(o);
    if (!decoder) return hr;
    HRESULT joined = ConnectThrough(o, decoder, [&](Pin* decoded) { return decoded->Connect(dynamic_cast<Pin*>(in), nullptr); });
    // This drops the reference from DecoderFor. On success the graph's reference keeps the decoder
    // alive; on failure ConnectThrough has already removed it from the graph. The caller then sees
    // the error of the direct attempt, not that of the detour.
    decoder->Release();
    return SUCCEEDED(joined) ? S_OK : hr;
  }
  HRESULT Render(IPin* out) override {
    Pin* o = dynamic_cast<Pin*>(out);
    if (!o) return E_POINTER;
    std::lock_guard<std::recursive_mutex> lock(mu_);
    if (o->Owner()->Graph() != this) return VFW_E_NOT_IN_GRAPH;
    if (o->Direction() != PINDIR_OUTPUT) return VFW_E_INVALID_DIRECTION;
    if (o->Peer()) return VFW_E_ALREADY_CONNECTED;
    if (state_ != State_Stopped) return VFW_E_WRONG_STATE;
    return RenderPin(o, 0);
  }
  HRESULT RenderFile(LPCWSTR file, LPCWSTR playList) override {
    if (!file) return E_POINTER;
    if (playList) return E_INVALIDARG;
    std::lock_guard<std::recursive_mutex> lock(mu_);
    if (state_ != State_Stopped) return VFW_E_WRONG_STATE;
    Filter* source = MakeFileSource();
    // The file is loaded before the source joins the graph, so a file that cannot be opened leaves
    // the graph unchanged; the RemoveFilter in the cleanup then just finds nothing.
    HRESULT hr = dynamic_cast<IFileSourceFilter*>(source)->Load(file, nullptr);
    if (SUCCEEDED(hr)) hr = AddFilter(source, file);
    Filter* splitter = nullptr;
    if (SUCCEEDED(hr)) {
      splitter = MakeSplitter();
      AddFilter(splitter, L"Splitter");
      hr = source->FirstPin(PINDIR_OUTPUT)->Connect(splitter->FirstPin(PINDIR_INPUT), nullptr);
    }
    bool any = false;
    if (SUCCEEDED(hr)) {
      std::vector<Pin*> outs;
      for (const auto& p : splitter->Pins())
        if (p->Direction() == PINDIR_OUTPUT) outs.push_back(p.get());
      // RenderPin stands before "|| any" so that it runs for every stream even after one has
      // succeeded. One rendered stream is enough: a file whose picture plays but whose sound has
      // no decoder still returns success, with the sound output left unconnected.
      for (Pin* p : outs) any = SUCCEEDED(RenderPin(p, 0)) || any;
      if (!any) hr = VFW_E_CANNOT_RENDER;
    }
    if (FAILED(hr)) {
      if (splitter) RemoveFilter(splitter);
      RemoveFilter(source);
    }
    // The Make functions hand over one reference each and AddFilter takes another, so the local
    // ones are given back on success and failure alike.
    if (splitter) splitter->Release();
    source->Release();
    return hr;
  }

  // ---- IMediaControl ----
  HRESULT Run() override {
    std::lock_guard<std::recursive_mutex> lock(mu_);
    if (state_ == State_Running) return S_OK;
    // Starting from stopped goes through the paused state, which starts the streams and cues the
    // picture. That happens before runStart_ is taken, so time spent decoding the first picture
    // does not count as played time.
    if (state_ == State_Stopped) PauseLocked();
    {
      std::lock_guard<std::mutex> clock(clockMu_);
      runStart_ = Clock::now();
      // state_ is not yet running here, so PositionLocked returns the stored position_. A run that
      // begins at or past the stop position is complete at once, and Run queues the event itself
      // because the watcher sleeps while completed_ is set.
      completed_ = PositionLocked() >= StopLocked();
      state_ = State_Running;
      ++epoch_;
    }
    // completed_ can be read without clockMu_ here: the watcher sets it only after getting hold of
    // mu_, which this call holds throughout.
    if (completed_) QueueEvent(EC_COMPLETE, S_OK, 0);
    clockCv_.notify_all();
    for (Filter* f : filters_) f->OnRun(position_);
    return S_OK;
  }
  HRESULT Pause() override {
    std::lock_guard<std::recursive_mutex> lock(mu_);
    PauseLocked();
    return S_OK;
  }
  HRESULT Stop() override {
    std::lock_guard<std::recursive_mutex> lock(mu_);
    {
      std::lock_guard<std::mutex> clock(clockMu_);
      // The position is frozen while state_ still says running, since PositionLocked stops adding
      // elapsed time once it does not. Stopping keeps this position rather than rewinding, so the
      // next Run continues from it.
      if (state_ == State_Running) position_ = PositionLocked();
      state_ = State_Stopped;
      completed_ = false;
      ++epoch_;
    }
    clockCv_.notify_all();
    for (Filter* f : filters_) f->OnHalt();
    return S_OK;
  }
  HRESULT GetState(LONG, OAFilterState* state) override {
    if (!state) return E_POINTER;
    *state = state_;
    return S_OK;
  }

  // ---- IMediaEvent(Ex) ----
  HRESULT GetEventHandle(OAEVENT* event) override {
    if (event) *event = 0;
    return E_NOTIMPL;
  }
  // A negative timeout waits without limit and zero polls. When nothing arrives in time the
  // outputs are zeroed and E_ABORT is returned. Each event is handed out once, to whichever caller
  // takes it first.
  HRESULT GetEvent(long* code, LONG_PTR* param1, LONG_PTR* param2, long msTimeout) override {
    if (!code || !param1 || !param2) return E_POINTER;
    std::unique_lock<std::mutex> lock(clockMu_);
    const auto ready = [this] { return !events_.empty(); };
    if (msTimeout < 0)
      clockCv_.wait(lock, ready);
    else
      clockCv_.wait_for(lock, std::chrono::milliseconds(msTimeout), ready);
    if (events_.empty()) {
      *code = 0;
      *param1 = *param2 = 0;
      return E_ABORT;
    }
    const Event e = events_.front();
    events_.pop_front();
    *code = e.code;
    *param1 = e.param1;
    *param2 = e.param2;
    return S_OK;
  }
  // Waits on the completed_ flag rather than the queue, so EC_COMPLETE stays there for GetEvent. A
  // pause or stop also ends the wait, with E_ABORT. After completion the graph is still in the
  // running state, so a late call returns S_OK immediately.
  HRESULT WaitForCompletion(long msTimeout, long* code) override {
    if (!code) return E_POINTER;
    *code = 0;
    std::unique_lock<std::mutex> lock(clockMu_);
    if (state_ != State_Running) return VFW_E_WRONG_STATE;
    const auto done = [this] { return completed_ || state_ != State_Running; };
    if (msTimeout < 0)
      clockCv_.wait(lock, done);
    else
      clockCv_.wait_for(lock, std::chrono::milliseconds(msTimeout), done);
    if (!completed_) return E_ABORT;
    *code = EC_COMPLETE;
    return S_OK;
  }
  HRESULT CancelDefaultHandling(long) override { return S_OK; }
  HRESULT RestoreDefaultHandling(long) override { return S_OK; }
  HRESULT FreeEventParams(long, LONG_PTR, LONG_PTR) override { return S_OK; }
  // Each queued event posts this message with instance as its lParam; a null window or a zero
  // message turns posting off. Events queued earlier are not posted again to the new window.
  HRESULT SetNotifyWindow(OAHWND hwnd, long message, LONG_PTR instance) override {
    std::lock_guard<std::mutex> lock(clockMu_);
    notifyWindow_ = reinterpret_cast<HWND>(hwnd);
    notifyMessage_ = static_cast<UINT>(message);
    notifyInstance_ = instance;
    return S_OK;
  }
  HRESULT SetNotifyFlags(long flags) override {
    if (flags != 0 && flags != 1) return E_INVALIDARG;
    notifyFlags_ = flags;
    return S_OK;
  }
  HRESULT GetNotifyFlags(long* flags) override {
    if (!flags) return E_POINTER;
    *flags = notifyFlags_;
    return S_OK;
  }

  // ---- IMediaSeeking ----
  HRESULT GetCapabilities(DWORD* capabilities) override {
    if (!capabilities) return E_POINTER;
    std::lock_guard<std::recursive_mutex> lock(mu_);
    *capabilities = 0;
    // Without a filter that knows a duration there is no time line, so the mask stays zero and the
    // call still succeeds.
    if (DurationLocked() < 0) return S_OK;
    *capabilities = AM_SEEKING_CanGetCurrentPos | AM_SEEKING_CanGetStopPos | AM_SEEKING_CanGetDuration;
    if (SeekableLocked())
      *capabilities |= AM_SEEKING_CanSeekAbsolute | AM_SEEKING_CanSeekForwards | AM_SEEKING_CanSeekBackwards;
    return S_OK;
  }
  HRESULT CheckCapabilities(DWORD* capabilities) override {
    if (!capabilities) return E_POINTER;
    DWORD have = 0;
    GetCapabilities(&have);
    // The mask is narrowed to what the graph can do and the result tells how much survived. Asking
    // for absolute seeking plus duration on an unseekable file leaves the duration bit and returns
    // S_FALSE; if no asked bit survives, the result is E_FAIL.
    const DWORD asked = *capabilities;
    *capabilities &= have;
    return *capabilities == asked ? S_OK : (*capabilities ? S_FALSE : E_FAIL);
  }
  HRESULT IsFormatSupported(const GUID* format) override {
    if (!format) return E_POINTER;
    return IsEqualGUID(*format, TIME_FORMAT_MEDIA_TIME) ? S_OK : S_FALSE;
  }
  HRESULT GetTimeFormat(GUID* format) override {
    if (!format) return E_POINTER;
    *format = TIME_FORMAT_MEDIA_TIME;
    return S_OK;
  }
  HRESULT IsUsingTimeFormat(const GUID* format) override {
    if (!format) return E_POINTER;
    return IsEqualGUID(*format, TIME_FORMAT_MEDIA_TIME) ? S_OK : S_FALSE;
  }
  HRESULT SetTimeFormat(const GUID* format) override {
    if (!format) return E_POINTER;
    if (state_ != State_Stopped && state_ != State_Paused) return VFW_E_WRONG_STATE;
    return IsEqualGUID(*format, TIME_FORMAT_MEDIA_TIME) || IsEqualGUID(*format, TIME_FORMAT_NONE) ? S_OK
                                                                                                  : E_INVALIDARG;
  }
  HRESULT GetDuration(LONGLONG* duration) override {
    if (!duration) return E_POINTER;
    std::lock_guard<std::recursive_mutex> lock(mu_);
    const REFERENCE_TIME d = DurationLocked();
    *duration = std::max<REFERENCE_TIME>(d, 0);
    return d < 0 ? E_NOTIMPL : S_OK;
  }
  HRESULT GetStopPosition(LONGLONG* stop) override {
    if (!stop) return E_POINTER;
    std::lock_guard<std::recursive_mutex> lock(mu_);
    if (DurationLocked() < 0) return E_NOTIMPL;
    std::lock_guard<std::mutex> clock(clockMu_);
    *stop = StopLocked();
    return S_OK;
  }
  HRESULT GetCurrentPosition(LONGLONG* current) override {
    if (!current) return E_POINTER;
    std::lock_guard<std::recursive_mutex> lock(mu_);
    if (DurationLocked() < 0) return E_NOTIMPL;
    std::lock_guard<std::mutex> clock(clockMu_);
    *current = PositionLocked();
    return S_OK;
  }
  // Both new values are worked out from one reading of the clock, then stored together under
  // clockMu_, so neither thread sees a new position with an old stop. Positions outside the media
  // are clamped, not refused: with a duration of 100,000,000, moving by 30,000,000 from 90,000,000
  // lands on 100,000,000.
  HRESULT SetPositions(LONGLONG* current, DWORD currentFlags, LONGLONG* stop, DWORD stopFlags) override {
    std::lock_guard<std::recursive_mutex> lock(mu_);
    const REFERENCE_TIME duration = DurationLocked();
    if (duration < 0) return E_NOTIMPL;
    const DWORD curMode = currentFlags & AM_SEEKING_PositioningBitsMask;
    const DWORD stopMode = stopFlags & AM_SEEKING_PositioningBitsMask;
    if ((curMode != AM_SEEKING_NoPositioning && !current) || (stopMode != AM_SEEKING_NoPositioning && !stop))
      return E_POINTER;
    if (curMode != AM_SEEKING_NoPositioning && !SeekableLocked()) return E_FAIL;
    bool moved = false;
    {
      std::lock_guard<std::mutex> clock(clockMu_);
      REFERENCE_TIME now = PositionLocked();
      REFERENCE_TIME end = StopLocked();
      if (stopMode == AM_SEEKING_AbsolutePositioning) end = *stop;
      if (stopMode == AM_SEEKING_RelativePositioning) end += *stop;
      // An incremental stop is a length counted from the position: an absolute current of
      // 20,000,000 with a stop of 30,000,000 ends at 50,000,000. With no new position given, the
      // length counts from where the clock is now.
      if (stopMode == AM_SEEKING_IncrementalPositioning) end = (curMode ? *current : now) + *stop;
      end = std::clamp<REFERENCE_TIME>(end, 0, duration);
      if (curMode == AM_SEEKING_AbsolutePositioning) now = *current;
      if (curMode == AM_SEEKING_RelativePositioning) now += *current;
      now = std::clamp<REFERENCE_TIME>(now, 0, duration);
      if (stopMode != AM_SEEKING_NoPositioning) stop_ = end;
      if (curMode != AM_SEEKING_NoPositioning) {
        position_ = now;
        // The run is restarted from the new position. With the old runStart_ the time already
        // played would be added on top of the seek target. A call that changes just the stop
        // position leaves both fields alone, so the clock runs on without a jump.
        runStart_ = Clock::now();
        completed_ = false;
        moved = true;
      }
      ++epoch_;
    }
    clockCv_.notify_all();
    // Cueing and OnRun come after clockMu_ is released, because they call into filters. A stopped
    // graph only remembers the position; the next Pause or Run cues it.
    if (moved && state_ != State_Stopped) CueLocked();
    if (moved && state_ == State_Running)
      for (Filter* f : filters_) f->OnRun(position_);
    return S_OK;
  }
  HRESULT GetPositions(LONGLONG* current, LONGLONG* stop) override {
    HRESULT hr = S_OK;
    if (current) hr = GetCurrentPosition(current);
    if (SUCCEEDED(hr) && stop) hr = GetStopPosition(stop);
    return hr;
  }
  HRESULT GetAvailable(LONGLONG* earliest, LONGLONG* latest) override {
    if (earliest) *earliest = 0;
    return latest ? GetDuration(latest) : S_OK;
  }
  // Only normal speed exists, since the clock adds elapsed real time unscaled.
  HRESULT SetRate(double rate) override { return rate == 1.0 ? S_OK : E_NOTIMPL; }
  HRESULT GetRate(double* rate) override {
    if (!rate) return E_POINTER;
    *rate = 1.0;
    return S_OK;
  }

  // ---- IMediaPosition ----
  HRESULT get_Duration(REFTIME* length) override {
    if (!length) return E_POINTER;
    LONGLONG d = 0;
    const HRESULT hr = GetDuration(&d);
    *length = d / 1e7;
    return hr;
  }
  HRESULT put_CurrentPosition(REFTIME time) override {
    // Seconds become 100 ns units, with the fraction of a unit cut off: 2.5 s is 25,000,000.
    LONGLONG t = static_cast<LONGLONG>(time * 1e7);
    return SetPositions(&t, AM_SEEKING_AbsolutePositioning, nullptr, AM_SEEKING_NoPositioning);
  }
  HRESULT get_CurrentPosition(REFTIME* time) override {
    if (!time) return E_POINTER;
    LONGLONG t = 0;
    const HRESULT hr = GetCurrentPosition(&t);
    *time = t / 1e7;
    return hr;
  }
  HRESULT get_StopTime(REFTIME* time) override {
    if (!time) return E_POINTER;
    LONGLONG t = 0;
    const HRESULT hr = GetStopPosition(&t);
    *time = t / 1e7;
    return hr;
  }
  HRESULT put_StopTime(REFTIME time) override {
    LONGLONG t = static_cast<LONGLONG>(time * 1e7);
    return SetPositions(nullptr, AM_SEEKING_NoPositioning, &t, AM_SEEKING_AbsolutePositioning);
  }

  // ---- IBasicAudio: the graph's sound renderers ----
  HRESULT put_Volume(long volume) override {
    return ForEachSound([volume](IBasicAudio* a) { return a->put_Volume(volume); });
  }
  HRESULT get_Volume(long* volume) override {
    if (!volume) return E_POINTER;
    return ForEachSound([volume](IBasicAudio* a) { return a->get_Volume(volume); });
  }
  HRESULT put_Balance(long balance) override {
    return ForEachSound([balance](IBasicAudio* a) { return a->put_Balance(balance); });
  }
  HRESULT get_Balance(long* balance) override {
    if (!balance) return E_POINTER;
    return ForEachSound([balance](IBasicAudio* a) { return a->get_Balance(balance); });
  }

  FILTER_STATE State() const { return static_cast<FILTER_STATE>(state_.load()); }

 private:
  // Private, so the graph can only be destroyed through Release.
  ~FilterGraph() override {
    {
      std::lock_guard<std::mutex> lock(clockMu_);
      quit_ = true;
      state_ = State_Stopped;
    }
    clockCv_.notify_all();
    // Both threads are joined before mu_ is taken: the streamer blocks on mu_ in each round, so
    // joining it with the lock held could wait forever.
    watcher_.join();
    streamer_.join();
    std::lock_guard<std::recursive_mutex> lock(mu_);
    // All connections are undone before the first filter is released, so no pin is disconnected
    // from a peer whose filter may already be gone.
    for (Filter* f : filters_) f->DisconnectAll();
    for (Filter* f : filters_) {
      f->JoinGraph(nullptr, std::wstring());
      f->Release();
    }
  }

  Filter* FindByName(const std::wstring& name) const {
    for (Filter* f : filters_)
      if (f->Name() == name) return f;
    return nullptr;
  }

  // The longest duration among the filters counts; -1 means that none knows one. Needs mu_, as it
  // walks filters_.
  REFERENCE_TIME DurationLocked() const {
    REFERENCE_TIME d = -1;
    for (Filter* f : filters_) d = std::max(d, f->Duration());
    return d;
  }
  bool SeekableLocked() const {
    for (Filter* f : filters_)
      if (f->Seekable()) return true;
    return false;
  }
  // Under clockMu_.
  REFERENCE_TIME StopLocked() const {
    const REFERENCE_TIME d = std::max<REFERENCE_TIME>(DurationLocked(), 0);
    // The limit is applied on each read, so a stored stop position still holds when the duration
    // shrinks, for instance after a filter was removed.
    return stop_ < 0 ? d : std::min(stop_, d);
  }
  REFERENCE_TIME PositionLocked() const {
    if (state_ != State_Running) return position_;
    // The clock halts at the stop position: started at 50,000,000 with a stop of 60,000,000, it
    // reads 60,000,000 after two seconds, not 70,000,000. The inner max covers a stop placed
    // before the start of the run, where the position stays put instead of jumping back.
    return std::min(position_ + Since(runStart_), std::max(StopLocked(), position_));
  }

  // Needs mu_. What follows depends on the state left behind: from running, the position is frozen
  // and the filters halt; from stopped, every filter starts its stream before any is cued; from
  // paused, the picture already cued is kept.
  void PauseLocked() {
    const int was = state_;
    {
      std::lock_guard<std::mutex> clock(clockMu_);
      if (was == State_Running) position_ = PositionLocked();
      state_ = State_Paused;
      ++epoch_;
    }
    clockCv_.notify_all();
    if (was == State_Running)
      for (Filter* f : filters_) f->OnHalt();
    if (was == State_Stopped) {
      for (Filter* f : filters_) f->OnStreamStart();
      CueLocked();
    }
  }
  void CueLocked() {
    REFERENCE_TIME at;
    {
      std::lock_guard<std::mutex> clock(clockMu_);
      // Copied so that clockMu_ is free while the filters cue; decoding under it would hold up the
      // event calls and both threads.
      at = position_;
    }
    for (Filter* f : filters_) f->Cue(at);
  }

  // Under clockMu_.
  void QueueEventLocked(long code, LONG_PTR p1, LONG_PTR p2) {
    events_.push_back({code, p1, p2});
    if (notifyWindow_ && notifyMessage_) PostMessageW(notifyWindow_, notifyMessage_, 0, notifyInstance_);
  }
  // Takes clockMu_ itself, which is not recursive, so code already holding that lock must use
  // QueueEventLocked and notify on its own.
  void QueueEvent(long code, LONG_PTR p1, LONG_PTR p2) {
    {
      std::lock_guard<std::mutex> clock(clockMu_);
      QueueEventLocked(code, p1, p2);
    }
    clockCv_.notify_all();
  }

  // The watcher: queues EC_COMPLETE when a run reaches its stop position.
  void Watch() {
    std::unique_lock<std::mutex> lock(clockMu_);
    while (!quit_) {
      if (state_ != State_Running || completed_) {
        // No predicate is needed: the loop tests quit_, state_ and completed_ again after each
        // wake-up, and a spurious one just leads back here.
        clockCv_.wait(lock);
        continue;
      }
      const uint64_t epoch = epoch_;
      REFERENCE_TIME left;
      {
        // Duration needs the filter list; read it without waiting on mu_.
        std::unique_lock<std::recursive_mutex> graph(mu_, std::try_to_lock);
        // The watcher already holds clockMu_, the reverse of the usual order, so blocking on mu_
        // could deadlock with a method waiting for clockMu_. It lets go of clockMu_, gives the
        // other thread 2 ms and starts over, since anything may have changed meanwhile.
        if (!graph.owns_lock()) {
          lock.unlock();
          std::this_thread::sleep_for(std::chrono::milliseconds(2));
          lock.lock();
          continue;
        }
        left = StopLocked() - PositionLocked();
      }
      if (left <= 0) {
        completed_ = true;
        QueueEventLocked(EC_COMPLETE, S_OK, 0);
        clockCv_.notify_all();
        continue;
      }
      // The units are tenths of a microsecond, and the added 1 rounds up: 15 units left wait 2 µs,
      // not 1. A seek, pause or new stop position changes epoch_ and ends the wait early;
      // notifications for mere events do not.
      clockCv_.wait_for(lock, std::chrono::microseconds(left / 10 + 1), [&] { return quit_ || epoch_ != epoch; });
    }
  }

  // The streamer: while the graph runs, the decoders pass on each picture
  // when the clock reaches it.
  void Stream() {
    for (;;) {
      uint64_t epoch;
      REFERENCE_TIME wait = -1;
      {
        // Held across the whole round of PlayUntil calls, so filters cannot be removed nor the
        // graph paused or sought in the middle of one.
        std::lock_guard<std::recursive_mutex> graph(mu_);
        REFERENCE_TIME now;
        {
          std::lock_guard<std::mutex> clock(clockMu_);
          if (quit_) return;
          // Taken together with the position it belongs to. If the clock is changed after the
          // locks are released but before the wait below, epoch_ already differs and the wait
          // returns at once, so the change is not missed.
          epoch = epoch_;
          now = state_ == State_Running ? PositionLocked() : -1;
        }
        if (now >= 0) {
          REFERENCE_TIME next = -1;
          for (Filter* f : filters_) {
            const REFERENCE_TIME t = f->PlayUntil(now);
            // The earliest time any filter asks for sets the next round; a negative answer asks
            // for none. At now = 10,000,000, answers of 10,400,000 and 10,200,000 give a wait of
            // 200,000 units, which is 20,000 µs plus the 500 µs margin.
            if (t >= 0 && (next < 0 || t < next)) next = t;
          }
          if (next >= 0) wait = std::max<REFERENCE_TIME>(next - now, 0);
        }
      }
      std::unique_lock<std::mutex> lock(clockMu_);
      const auto woken = [&] { return quit_ || epoch_ != epoch; };
      if (wait >= 0)
        clockCv_.wait_for(lock, std::chrono::microseconds(wait / 10 + 500), woken);
      else
        clockCv_.wait(lock, woken);
    }
  }

  // Applies fn to each connected sound renderer and stops at the first failure. With none
  // connected the result is E_NOTIMPL; with several, a get call leaves the last one's value.
  template <class Fn>
  HRESULT ForEachSound(Fn fn) {
    std::lock_guard<std::recursive_mutex> lock(mu_);
    HRESULT hr = E_NOTIMPL;
    for (Filter* f : filters_) {
      if (!f->IsAudioRenderer()) continue;
      Pin* in = f->FirstPin(PINDIR_INPUT);
      if (!in || !in->Peer()) continue;
      IBasicAudio* audio = nullptr;
      if (FAILED(f->QueryInterface(IID_IBasicAudio, reinterpret_cast<void**>(&audio)))) continue;
      hr = fn(audio);
      audio->Release();
      if (FAILED(hr)) break;
    }
    return hr;
  }

  // A decoder of the layer for a compressed output, with one reference.
  Filter* DecoderFor(Pin* out) {
    MediaType type;
    // Raw formats have no codec and yield null, which callers take as meaning that no decoder can
    // help.
    if (!out || FAILED(out->Owner()->OutputType(out, &type)) || !CodecOfSubtype(type.sub)) return nullptr;
    if (IsEqualGUID(type.major, MEDIATYPE_Video)) return MakeVideoDecoder();
    if (IsEqualGUID(type.major, MEDIATYPE_Audio)) return MakeAudioDecoder();
    return nullptr;
  }
  // Adds the decoder, connects out to it and then `next` from its output;
  // takes the decoder out again when either fails.
  template <class Next>
  HRESULT ConnectThrough(Pin* out, Filter* decoder, Next next) {
    AddFilter(decoder, L"Decoder");
    HRESULT hr = out->Connect(decoder->FirstPin(PINDIR_INPUT), nullptr);
    if (SUCCEEDED(hr)) hr = next(decoder->FirstPin(PINDIR_OUTPUT));
    if (FAILED(hr)) RemoveFilter(decoder);
    return hr;
  }
  // Connects an output to a free input of the graph that takes it, else to
  // a new renderer, else through a new decoder.
  HRESULT RenderPin(Pin* out, int depth) {
    MediaType type;
    if (FAILED(out->Owner()->OutputType(out, &type))) return VFW_E_CANNOT_RENDER;
    // The search runs over a copy, so it stays valid even if filters_ changes meanwhile. Filters
    // already present come before new ones, so a free input the application added beforehand is
    // used instead of a new renderer.
    const std::vector<Filter*> present = filters_;
    for (Filter* f : present) {
      if (f == out->Owner()) continue;
      for (const auto& p : f->Pins())
        if (p->Direction() == PINDIR_INPUT && !p->Peer() && SUCCEEDED(out->Connect(p.get(), nullptr))) return S_OK;
    }
    Filter* made = nullptr;
    // The renderers made here are given only decoded data, RGB24 pictures or PCM sound; any other
    // type goes on to a decoder.
    if (IsEqualGUID(type.major, MEDIATYPE_Video) && IsEqualGUID(type.sub, MEDIASUBTYPE_RGB24))
      made = MakeVideoRenderer();
    else if (IsEqualGUID(type.major, MEDIATYPE_Audio) && IsEqualGUID(type.sub, MEDIASUBTYPE_PCM))
      made = MakeAudioRenderer();
    if (made) {
      AddFilter(made, IsEqualGUID(type.major, MEDIATYPE_Video) ? L"Video Renderer" : L"Audio Renderer");
      HRESULT hr = out->Connect(made->FirstPin(PINDIR_INPUT), nullptr);
      if (FAILED(hr)) RemoveFilter(made);
      made->Release();
      return SUCCEEDED(hr) ? S_OK : VFW_E_CANNOT_RENDER;
    }
    // The depth limits a chain to two decoders: depths 0 and 1 may add one, depth 2 may not.
    // Compressed video normally needs one, whose RGB24 output then meets a renderer at depth 1. On
    // failure each level removes its own decoder as the recursion unwinds.
    Filter* decoder = depth < 2 ? DecoderFor(out) : nullptr;
    if (!decoder) return VFW_E_CANNOT_RENDER;
    const HRESULT hr = ConnectThrough(out, decoder, [&](Pin* decoded) { return RenderPin(decoded, depth + 1); });
    decoder->Release();
    return SUCCEEDED(hr) ? S_OK : VFW_E_CANNOT_RENDER;
  }

  std::atomic<ULONG> refs_{1};
  // Recursive because methods holding it call other public ones, such as Connect calling
  // ConnectDirect and RenderFile calling AddFilter.
  std::recursive_mutex mu_;  // the filters and their connections
  std::vector<Filter*> filters_;
  // Atomic so that State and GetState can read it without a lock; it is changed under clockMu_, so
  // waiting threads do not miss the change.
  std::atomic<int> state_{State_Stopped};

  // The clock and the events, under clockMu_.
  std::mutex clockMu_;
  std::condition_variable clockCv_;
  REFERENCE_TIME position_ = 0;
  REFERENCE_TIME stop_ = -1;  // -1: the duration
  Clock::time_point runStart_;
  bool completed_ = false;
  bool quit_ = false;
  uint64_t epoch_ = 0;
  std::deque<Event> events_;
  HWND notifyWindow_ = nullptr;
  UINT notifyMessage_ = 0;
  LONG_PTR notifyInstance_ = 0;
  long notifyFlags_ = 0;
  std::thread watcher_;
  std::thread streamer_;
};

// Takes no lock, so a filter can ask from any thread, even while the graph is calling it. A filter
// outside any graph counts as stopped.
FILTER_STATE GraphState(FilterGraph* graph) { return graph ? graph->State() : State_Stopped; }

IFilterGraph* GraphInterface(FilterGraph* graph) {
  // The caller receives a reference of its own and must release it; unlike GraphState, this needs
  // a non-null graph.
  graph->AddRef();
  return static_cast<IGraphBuilder*>(graph);
}

// refs_ starts at 1, and that first reference passes to the caller, so no AddRef is needed.
IUnknown* MakeFilterGraph() { return static_cast<IGraphBuilder*>(new FilterGraph); }

}  // namespace platform::media
