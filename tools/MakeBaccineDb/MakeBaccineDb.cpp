// Writes the default vaccination schedule: a childhood immunisation schedule
// of 25 doses from birth to five years, in ascending due age. The vaccination
// pages show it and record date, done flag and place per dose.
//
// Usage: MakeBaccineDb <output file>

#include <sqlite3.h>

#include <cstdio>
#include <string>

namespace {

// nStyle: 1 a dose of the public programme, 2 an optional dose.
struct Dose {
  const char* name;     // AntivirusName
  const char* dose;     // ReMark
  int style;            // nStyle
  // Age in whole months, 0 meaning at birth and 48 the fourth birthday.
  int dueMonths;        // InoculateTm
  const char* disease;  // DefendIll
  const char* advice;   // MainTip
};

// The position in this list becomes the dose's id, counted from 1: the second Hib dose is the
// eighth entry and gets id 8. A dose inserted in the middle renumbers those after it. Nothing
// sorts the list, so it must be kept in ascending dueMonths by hand. SQLite takes the text as
// UTF-8.
const Dose kSchedule[] = {
    {"乙肝疫苗", "第1剂", 1, 0, "乙型病毒性肝炎",
     "出生后24小时内尽早接种。接种部位为上臂三角肌，接种后局部可能出现轻微红肿，一般两三天内自行消退。"},
    {"卡介苗", "第1剂", 1, 0, "结核病",
     "出生时接种。接种后两周左右局部会出现红肿、化脓，形成小溃疡，不要挤压，保持清洁干燥，一般两三个月后结痂。"},
    {"乙肝疫苗", "第2剂", 1, 1, "乙型病毒性肝炎", "满1月龄接种第2剂。接种当天不要洗澡，注意观察宝宝有无发热。"},
    {"脊灰灭活疫苗", "第1剂", 1, 2, "脊髓灰质炎",
     "满2月龄注射接种。接种后可能有低热或接种部位红肿，多喂水，注意休息。"},
    {"Hib疫苗", "第1剂", 2, 2, "b型流感嗜血杆菌感染",
     "自愿自费接种，可预防该菌引起的脑膜炎和肺炎。可与其他疫苗同日在不同部位接种。"},
    {"脊灰灭活疫苗", "第2剂", 1, 3, "脊髓灰质炎", "满3月龄接种第2剂。宝宝生病发热时应暂缓接种。"},
    {"百白破疫苗", "第1剂", 1, 3, "百日咳、白喉、破伤风",
     "满3月龄接种。接种后可能出现发热、哭闹、局部硬结，硬结可热敷，一般会逐渐吸收。"},
    {"Hib疫苗", "第2剂", 2, 3, "b型流感嗜血杆菌感染", "与第1剂间隔一个月以上接种。"},
    {"脊灰减毒活疫苗", "第3剂", 1, 4, "脊髓灰质炎",
     "满4月龄口服。服苗前后半小时内不要喝热水、吃奶，以免影响效果。"},
    {"百白破疫苗", "第2剂", 1, 4, "百日咳、白喉、破伤风", "满4月龄接种第2剂。上次接种后反应较重的，请告知医生。"},
    {"Hib疫苗", "第3剂", 2, 4, "b型流感嗜血杆菌感染", "与第2剂间隔一个月以上接种。"},
    {"百白破疫苗", "第3剂", 1, 5, "百日咳、白喉、破伤风", "满5月龄接种第3剂，完成基础免疫。"},
    {"乙肝疫苗", "第3剂", 1, 6, "乙型病毒性肝炎",
     "满6月龄接种第3剂，完成乙肝基础免疫。母亲为乙肝病毒携带者的，可遵医嘱检测抗体。"},
    {"A群流脑多糖疫苗", "第1剂", 1, 6, "流行性脑脊髓膜炎", "满6月龄接种。接种后留观30分钟再离开。"},
    {"麻腮风疫苗", "第1剂", 1, 8, "麻疹、流行性腮腺炎、风疹",
     "满8月龄接种。接种后一两周内可能出现发热或少量皮疹，一般无需处理。"},
    {"乙脑减毒活疫苗", "第1剂", 1, 8, "流行性乙型脑炎", "满8月龄接种。乙脑流行季节前完成接种效果更好。"},
    {"A群流脑多糖疫苗", "第2剂", 1, 9, "流行性脑脊髓膜炎", "与第1剂间隔三个月接种。"},
    {"水痘疫苗", "第1剂", 2, 12, "水痘", "满1周岁可自愿接种。接种后避免接触孕妇等易感人群。"},
    {"百白破疫苗", "第4剂", 1, 18, "百日咳、白喉、破伤风", "18月龄加强接种一剂。"},
    {"麻腮风疫苗", "第2剂", 1, 18, "麻疹、流行性腮腺炎、风疹", "18月龄接种第2剂。"},
    {"甲肝减毒活疫苗", "第1剂", 1, 18, "甲型病毒性肝炎",
     "18月龄接种。平时注意饮食卫生，饭前便后洗手。"},
    {"乙脑减毒活疫苗", "第2剂", 1, 24, "流行性乙型脑炎", "满2周岁加强接种一剂。"},
    {"A群C群流脑多糖疫苗", "第1剂", 1, 36, "流行性脑脊髓膜炎", "满3周岁接种。入托前请检查接种记录是否完整。"},
    {"脊灰减毒活疫苗", "第4剂", 1, 48, "脊髓灰质炎", "满4周岁口服加强一剂。"},
    {"水痘疫苗", "第2剂", 2, 48, "水痘", "满4周岁可自愿接种第2剂。"},
};

// The store's tests compare these names and their order literally, so the spelling is part of the
// file format.
const char kCreate[] =
    "create table AntibirusInfoTable(PriKey INTEGER PRIMARY KEY, nAntivirusID,AntivirusName,nStyle INTEGER,"
    "PersistTm INTEGER,DefendIll,MainTip,RecordInfo INTEGER,InoculateTm INTEGER,InoculateAddress,ReMark,"
    "ReservInt1 INTEGER,ReservInt2 INTEGER,ReservInt3 INTEGER,ReservStr1,ReservStr2,ReservStr3)";
// PriKey is left out, so SQLite assigns it. The seven placeholders are, in order, id, name, style,
// disease, advice, due month and dose; the literals give each dose no date, no done flag and no
// place.
const char kInsert[] =
    "insert into AntibirusInfoTable(nAntivirusID,AntivirusName,nStyle,PersistTm,DefendIll,MainTip,RecordInfo,"
    "InoculateTm,InoculateAddress,ReMark,ReservInt1,ReservInt2,ReservInt3,ReservStr1,ReservStr2,ReservStr3) "
    "values(?,?,?,0,?,?,0,?,'',?,0,0,0,'','','')";

// Creates and fills the table in one transaction. The early returns leave that transaction open,
// which is fine only because main then closes the connection and deletes the file.
bool Write(sqlite3* db) {
  if (sqlite3_exec(db, "begin", nullptr, nullptr, nullptr) != SQLITE_OK) return false;
  if (sqlite3_exec(db, kCreate, nullptr, nullptr, nullptr) != SQLITE_OK) return false;
  sqlite3_stmt* insert = nullptr;
  if (sqlite3_prepare_v2(db, kInsert, -1, &insert, nullptr) != SQLITE_OK) return false;
  bool ok = true;
  int id = 1;
  for (const Dose& dose : kSchedule) {
    sqlite3_bind_int(insert, 1, id++);
    // SQLITE_STATIC spares SQLite a copy; it is allowed because the strings are literals that
    // outlive the statement. The length -1 means up to the terminating zero.
    sqlite3_bind_text(insert, 2, dose.name, -1, SQLITE_STATIC);
    sqlite3_bind_int(insert, 3, dose.style);
    sqlite3_bind_text(insert, 4, dose.disease, -1, SQLITE_STATIC);
    sqlite3_bind_text(insert, 5, dose.advice, -1, SQLITE_STATIC);
    sqlite3_bind_int(insert, 6, dose.dueMonths);
    sqlite3_bind_text(insert, 7, dose.dose, -1, SQLITE_STATIC);
    // After one failed insert the remaining ones are skipped, and ok stays false so that the
    // commit is skipped as well.
    ok = ok && sqlite3_step(insert) == SQLITE_DONE;
    // A statement that has been stepped must be reset before new values can be bound to it.
    sqlite3_reset(insert);
  }
  // Has to happen on failure too, since sqlite3_close refuses to close a connection that still has
  // a statement.
  sqlite3_finalize(insert);
  return ok && sqlite3_exec(db, "commit", nullptr, nullptr, nullptr) == SQLITE_OK;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: MakeBaccineDb <output file>\n");
    return 2;
  }
  // Built beside the target and moved over it, so a failed run leaves no
  // half-written schedule behind.
  const std::string target = argv[1];
  const std::string temporary = target + ".new";
  // A file left by an interrupted run would be opened as an existing database, and creating the
  // table in it would fail.
  std::remove(temporary.c_str());
  sqlite3* db = nullptr;
  bool ok = sqlite3_open(temporary.c_str(), &db) == SQLITE_OK && Write(db);
  // Closed even when opening failed, because SQLite usually hands out a handle in that case as
  // well. It must come before the rename, so that the file is complete and no longer in use when
  // it moves.
  sqlite3_close(db);
  ok = ok && std::rename(temporary.c_str(), target.c_str()) == 0;
  if (!ok) {
    std::remove(temporary.c_str());
    std::fprintf(stderr, "MakeBaccineDb: cannot write %s\n", target.c_str());
    return 1;
  }
  return 0;
}
