// Sends diaries (two pictures and a thumbnail each) from one data folder to a
// local WebDAV server through the cloud-disk client and fetches them into a
// second data folder, against libcurl making the same MKCOL, PUT and GET
// requests on one connection; prints the times, the rates and their ratio
// (the median of several runs each).
//
//   sync_bench [--diaries N] [--runs N] [--kib N]
#include <curl/curl.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "foundation/AppConfig.h"
#include "foundation/CSectionOvelle.h"
#include "foundation/Tools.h"
#include "kernel/ProgramFolder.h"
#include "kernel/ServiceSettings.h"
#include "online/XKliveDisk.h"
#include "store/BasicPersonDBInfo.h"
#include "store/DiaryStore.h"
#include "store/IDiaryDBInfo.h"
#include "objects/PhotoObj.h"
#include "store/Person.h"
#include "testkit/TestFolders.h"
#include "testkit/WebDavServer.h"

namespace testkit {
// These two enclose all use of the test folders: main calls the first before it makes a TempDir
// and the second after that one is gone.
void InitRunRoot();
void RemoveRunRoot();
}  // namespace testkit

namespace {

namespace fs = std::filesystem;
constexpr const char* kUser = "bench";
constexpr const char* kPass = "bench-secret";
// Serial number of the first diary; diary d gets kFirst + d. CurlRound names its server folders by
// the same numbers.
constexpr int kFirst = 1700049600;

double Seconds(std::chrono::steady_clock::duration d) { return std::chrono::duration<double>(d).count(); }
// Sorts its own copy. Three values give index 1, the middle; four give index 2, the upper of the
// middle pair. The list must not be empty, which main ensures by asking only after at least one
// good run.
double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

// A fixed seed gives the same bytes in every run, which keeps the runs comparable, and random
// bytes leave compression nothing to gain.
std::string Bytes(size_t size, unsigned seed) {
  std::mt19937 random(seed);
  std::string bytes(size, '\0');
  for (char& c : bytes) c = static_cast<char>(random());
  return bytes;
}

// A data folder with its person and diary store.
struct DataFolder {
  explicit DataFolder(const std::wstring& folder) : person(folder) {
    CTools::CreateFolder(folder.c_str());
    person.m_strUserName = CTools::AnsiToWide(kUser);
    // A profile, which the account's first sync sends.
    CBasicPersonDBInfo profile(folder);
    PersonRecord record;
    record.UserName = person.m_strUserName;
    profile.CreatePersonTable(record);
    profile.SavePerson(record);
  }
  // GetDBObject fills a void pointer, so the cast holds only as long as the kind asked for is
  // kDiaryStore.
  CDiaryStore* store() {
    void* object = nullptr;
    person.GetDBObject(&object, kDiaryStore);
    return static_cast<CDiaryStore*>(object);
  }
  CPerson person;
};

// One diary with two pictures and a thumbnail; the files sent as they lie.
std::vector<std::string> MakeDiary(DataFolder& home, const testkit::TempDir& dir, int serial, size_t size) {
  IDiaryDBInfo* db = home.store()->m_pDiaryDB;
  DiaryIndexRecord row;
  row.SerialNumber = serial;
  row.Time = serial;
  row.DiaryName = L"page " + std::to_wstring(serial);
  db->AddDiary(row);
  std::vector<CPhotoObj*> photos;
  for (int i = 0; i < 2; ++i) {
    auto* photo = new CPhotoObj;
    photo->SerialNumber = serial;
    // Serial and index make the source name unique: the second picture of the first diary is
    // 1700049600_1.jpg.
    photo->ImagePath = CTools::AnsiToWide(
        dir.Write("src/" + std::to_string(serial) + "_" + std::to_string(i) + ".jpg", Bytes(size, serial + i)));
    photos.push_back(photo);
  }
  db->SavePhotoObjects(photos, serial);
  std::vector<std::string> files;
  for (CPhotoObj* photo : photos) delete photo;
  // The objects were just deleted; their pointers must not stay in the list, or the loop below
  // could delete them a second time.
  photos.clear();
  // Loads the pictures back to learn the paths the store keeps for them, because CurlRound has to
  // send those files and not the sources.
  db->LoadPhotoObjects(&photos, serial);
  for (CPhotoObj* photo : photos) {
    files.push_back(platform::NativePath(photo->ImagePath));
    delete photo;
  }
  const std::string thumb = platform::NativePath(home.store()->ThumbnailPath(serial));
  // fopen does not create missing folders.
  fs::create_directories(fs::path(thumb).parent_path());
  if (FILE* f = std::fopen(thumb.c_str(), "wb")) {
    const std::string bytes = Bytes(20000, serial);
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
  }
  files.push_back(thumb);
  return files;
}

// libcurl takes a return other than the number of bytes passed as a failed write. It passes a size
// of 1, so fwrite's item count is that number, and a full disk ends the transfer with an error.
size_t ToFile(char* data, size_t size, size_t count, void* file) {
  return std::fwrite(data, size, count, static_cast<FILE*>(file));
}
// Claims the whole block as handled, or libcurl would abort. Without such a function the answers'
// bodies would go to standard output.
size_t Discard(char*, size_t size, size_t count, void*) { return size * count; }

// The same requests by hand on one connection: MKCOL of the account and of
// each diary, a PUT per file, then a GET per file.
bool CurlRound(const std::string& url, const std::string& account, const std::vector<std::vector<std::string>>& diaries,
               const std::string& into, double* sending) {
  const auto start = std::chrono::steady_clock::now();
  // Options stay on the handle from one request to the next, so the sign-in is set once and the
  // lambda below has to reset whatever the previous request changed.
  CURL* curl = curl_easy_init();
  if (!curl) return false;
  curl_easy_setopt(curl, CURLOPT_USERNAME, kUser);
  curl_easy_setopt(curl, CURLOPT_PASSWORD, kPass);
  curl_easy_setopt(curl, CURLOPT_HTTPAUTH, CURLAUTH_BASIC);
  curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, Discard);
  bool ok = true;
  // A PUT passes upload, a GET passes download, a MKCOL neither. A failure only clears ok, and the
  // remaining requests still go out.
  const auto request = [&](const std::string& path, const char* method, FILE* upload, FILE* download,
                           curl_off_t size) {
    curl_easy_setopt(curl, CURLOPT_URL, (url + "/" + path).c_str());
    curl_easy_setopt(curl, CURLOPT_CUSTOMREQUEST, method);
    curl_easy_setopt(curl, CURLOPT_UPLOAD, upload ? 1L : 0L);
    curl_easy_setopt(curl, CURLOPT_NOBODY, 0L);
    // Puts the handle back to a request without a body after a PUT. The custom method then
    // replaces just the word sent, which is how MKCOL goes out.
    curl_easy_setopt(curl, CURLOPT_HTTPGET, upload ? 0L : 1L);
    if (upload) {
      // No read function is set, so libcurl reads this FILE with fread; the size below lets it
      // announce the length up front.
      curl_easy_setopt(curl, CURLOPT_READDATA, upload);
      curl_easy_setopt(curl, CURLOPT_INFILESIZE_LARGE, size);
    }
    curl_easy_setopt(curl, CURLOPT_CUSTOMREQUEST, method);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, download ? ToFile : Discard);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, download);
    long status = 0;
    // An HTTP error such as 404 still gives CURLE_OK here, so the status is checked separately. A
    // transfer without any answer leaves it at 0 and is caught by the result code.
    if (curl_easy_perform(curl) != CURLE_OK) ok = false;
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
    if (status >= 400) ok = false;
  };
  request(account, "MKCOL", nullptr, nullptr, 0);
  for (size_t d = 0; d < diaries.size(); ++d) {
    const std::string folder = account + "/" + std::to_string(kFirst + d);
    request(folder, "MKCOL", nullptr, nullptr, 0);
    for (const std::string& file : diaries[d]) {
      FILE* in = std::fopen(file.c_str(), "rb");
      if (!in) return false;
      request(folder + "/" + fs::path(file).filename().string(), "PUT", in, nullptr,
              static_cast<curl_off_t>(fs::file_size(file)));
      std::fclose(in);
    }
  }
  *sending = Seconds(std::chrono::steady_clock::now() - start);
  for (size_t d = 0; d < diaries.size(); ++d) {
    const std::string folder = account + "/" + std::to_string(kFirst + d);
    for (const std::string& file : diaries[d]) {
      const std::string name = fs::path(file).filename().string();
      // All diaries share one target folder; the index in front, 0_ or 1_, keeps equal file names
      // apart.
      const std::string target = into + "/" + std::to_string(d) + "_" + name;
      FILE* out = std::fopen(target.c_str(), "wb");
      if (!out) return false;
      request(folder + "/" + name, "GET", nullptr, out, 0);
      std::fclose(out);
    }
  }
  curl_easy_cleanup(curl);
  return ok;
}

}  // namespace

int main(int argc, char** argv) {
  int count = 40;
  int runs = 3;
  int kib = 300;
  // The bound leaves room for a value after each option, so a lone --runs at the end is ignored
  // and the default 3 stays.
  for (int i = 1; i + 1 < argc; ++i) {
    if (!std::strcmp(argv[i], "--diaries")) count = std::atoi(argv[++i]);
    if (!std::strcmp(argv[i], "--runs")) runs = std::atoi(argv[++i]);
    if (!std::strcmp(argv[i], "--kib")) kib = std::atoi(argv[++i]);
  }
  // atoi gives 0 for text that is no number, so "--kib big" ends here too.
  if (count <= 0 || runs <= 0 || kib <= 0) {
    std::fprintf(stderr, "usage: sync_bench [--diaries N] [--runs N] [--kib N]\n");
    return 2;
  }
  testkit::InitRunRoot();
  if (const char* bin = std::getenv("OVELLE_TEST_PROGRAM_FOLDER")) platform::SetProgramFolder(bin);
  THREAD::CreateProcessLock();
  curl_global_init(CURL_GLOBAL_DEFAULT);
  int rc = 0;
  {
    // The enclosing block ends before the cleanup calls, so the server and its folder are gone
    // when libcurl is shut down and the run root removed.
    testkit::TempDir dir;
    testkit::WebDavServer server(testkit::WebDavServer::Options{"", kUser, kPass});
    // Authorize below gets an empty record, so the address and the sign-in have to be in the
    // settings before it is called.
    platform::SaveServiceSetting(L"CloudDisk", L"Url", CTools::AnsiToWide(server.Url()).c_str());
    platform::SaveServiceSetting(L"CloudDisk", L"User", CTools::AnsiToWide(kUser).c_str());
    platform::SaveServiceSetting(L"CloudDisk", L"Password", CTools::AnsiToWide(kPass).c_str());

    const std::wstring temp = dir.wpath() + L"tmp/";
    std::vector<double> client, reference, sendTimes, curlSendTimes;
    uint64_t bytes = 0;
    for (int run = 0; run < runs && rc == 0; ++run) {
      // Run 0 uses bench0 for the client and bench0c for libcurl. The server lives through all
      // runs, and a MKCOL of a folder that exists is refused, which CurlRound would count as a
      // failure.
      const std::string account = std::string(kUser) + std::to_string(run);
      // Each run sends from a data folder of its own, as a first sync does:
      // a folder that sent its pages before knows their versions and claims
      // them over those.
      DataFolder sender(dir.wpath() + L"sender" + std::to_wstring(run));
      std::vector<std::vector<std::string>> files;
      std::vector<int> serials;
      // Starts again in each run, so at the end it holds one run's files in one direction and not
      // the sum of the runs.
      bytes = 0;
      for (int d = 0; d < count; ++d) {
        files.push_back(MakeDiary(sender, dir, kFirst + d, static_cast<size_t>(kib) * 1024));
        serials.push_back(kFirst + d);
        for (const std::string& f : files.back()) bytes += fs::file_size(f);
      }
      // The client: every diary sent, then fetched into a new data folder.
      {
        CPerson::SetCurrent(&sender.person);
        CXKliveDisk disk;
        NetDiskRecord record;
        if (disk.Authorize(record) != 0) {
          std::fprintf(stderr, "sign-in failed\n");
          rc = 1;
          // Leaves the loop over the runs; rc is 1 by then, so no figures are printed.
          break;
        }
        DataFolder receiver(dir.wpath() + L"receiver" + std::to_wstring(run));
        // The account's folder and profile, as the first sync makes them.
        if (disk.UploadUserInfo(account, CTools::WideToAnsi(sender.person.GetDataFolder())) != 0) rc = 1;
        // The clock starts only after the sign-in, the receiver's folder and the profile, so the
        // client's time covers pages alone.
        const auto start = std::chrono::steady_clock::now();
        for (int serial : serials) {
          if (disk.UploadDiaries(serial, sender.person.GetDataFolder(), temp, account) != 0) rc = 1;
        }
        const auto sent = std::chrono::steady_clock::now();
        sendTimes.push_back(Seconds(sent - start));
        // The receiving person has to be the current one during the fetch, as the sender was
        // during the upload.
        CPerson::SetCurrent(&receiver.person);
        if (disk.DownloadDiaries(nullptr, receiver.person.GetDataFolder(), temp, account, serials) != 0) rc = 1;
        // Measured from the same start as the sending time, so it covers both directions.
        client.push_back(Seconds(std::chrono::steady_clock::now() - start));
        // The receiver ends with this block, so the current person must not go on pointing at it.
        CPerson::SetCurrent(nullptr);
        if (rc) std::fprintf(stderr, "client round failed: %s\n", CTools::WideToAnsi(disk.m_strError).c_str());
      }
      // libcurl: the same files, the same requests.
      const std::string into = dir.path() + "/curl" + std::to_string(run);
      fs::create_directories(into);
      const auto start = std::chrono::steady_clock::now();
      double curlSending = 0;
      // Gets the paths MakeDiary returned, so both sides move the same files. It runs even when
      // the client's round failed; rc then stops the loop before the next run.
      if (!CurlRound(server.Url(), account + "c", files, into, &curlSending)) {
        std::fprintf(stderr, "libcurl round failed\n");
        rc = 1;
      }
      reference.push_back(Seconds(std::chrono::steady_clock::now() - start));
      curlSendTimes.push_back(curlSending);
    }
    if (rc == 0) {
      const double c = Median(client), r = Median(reference);
      // With the defaults, and pictures stored unchanged, a diary has 2 * 307,200 + 20,000 =
      // 634,400 bytes. 40 of them make 25.4 MB each way, so mb is about 50.8 and is divided by the
      // time of both directions.
      const double mb = 2.0 * static_cast<double>(bytes) / 1e6;  // up and down
      std::printf("diaries %d, %.1f MB each way\n", count, mb / 2);
      std::printf("client   %.3f s  %.1f MB/s (sending %.3f s)\n", c, mb / c, Median(sendTimes));
      std::printf("libcurl  %.3f s  %.1f MB/s (sending %.3f s)\n", r, mb / r, Median(curlSendTimes));
      // Above 1 the client is the slower one: 3 s against 2 s prints 1.50.
      std::printf("ratio    %.2f (client / libcurl)\n", c / r);
    }
    // Reached after a failed run as well, so the bench's sign-in does not stay in the settings.
    platform::SaveServiceSetting(L"CloudDisk", L"User", L"");
    platform::SaveServiceSetting(L"CloudDisk", L"Password", L"");
  }
  curl_global_cleanup();
  testkit::RemoveRunRoot();
  return rc;
}
