#include "data/DataManager.h"

#include <cstdint>
#include <cstring>
#include <exception>

#include "data/MyMath.h"
#include "data/VideoUtil.h"
#include "data/WithDrawUtil.h"
#include "engine/DateTime.h"
#include "engine/Log.h"
#include "engine/Prefs.h"
#include "engine/Settings.h"
#include "net/NetPlayer.h"
#include "net/NetWork.h"
#include "net/SDKManager.h"
#include "net/SyncAdCountResp.h"
#include "tables/Config.h"

namespace {

// Length of the well-formed UTF-8 sequence at s[i], or 0 when it is not one.
size_t utf8SequenceLength(std::string_view s, size_t i) {
    auto c = static_cast<unsigned char>(s[i]);
    if (c < 0x80) return 1;
    size_t n = c >= 0xC2 && c <= 0xDF ? 2 : c >= 0xE0 && c <= 0xEF ? 3 : c >= 0xF0 && c <= 0xF4 ? 4 : 0;
    if (n == 0 || i + n > s.size()) return 0;
    auto c1 = static_cast<unsigned char>(s[i + 1]);
    // Overlong forms, surrogates and code points above U+10FFFF are not UTF-8.
    if ((c == 0xE0 && c1 < 0xA0) || (c == 0xED && c1 > 0x9F) || (c == 0xF0 && c1 < 0x90) ||
        (c == 0xF4 && c1 > 0x8F))
        return 0;
    for (size_t k = 1; k < n; ++k)
        if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) return 0;
    return n;
}

// A record text the reader would refuse (stray bytes in a string from the host) is repaired
// before it is stored, or the next load would lose the whole record.
bool repairUtf8(std::string& text) {
    std::string out;
    bool repaired = false;
    for (size_t i = 0; i < text.size();) {
        // Nearly all of the record is ASCII: pass it 32 bytes, then eight, at a time.
        constexpr uint64_t kHigh = 0x8080808080808080ull;
        const char* p = text.data() + i;
        uint64_t a, b, c, d;
        if (i + 32 <= text.size() &&
            (std::memcpy(&a, p, 8), std::memcpy(&b, p + 8, 8), std::memcpy(&c, p + 16, 8),
             std::memcpy(&d, p + 24, 8), !((a | b | c | d) & kHigh))) {
            if (repaired) out.append(text, i, 32);
            i += 32;
            continue;
        }
        if (i + 8 <= text.size() && (std::memcpy(&a, p, 8), !(a & kHigh))) {
            if (repaired) out.append(text, i, 8);
            i += 8;
            continue;
        }
        size_t n = utf8SequenceLength(text, i);
        if (n == 0) {
            if (!repaired) out.assign(text, 0, i);
            repaired = true;
            out += "\xEF\xBF\xBD";
            ++i;
            continue;
        }
        if (repaired) out.append(text, i, n);
        i += n;
    }
    if (repaired) text = std::move(out);
    return repaired;
}

}  // namespace

DataManager::Changes& DataManager::changed() {
    static Changes changes;
    return changes;
}

void DataManager::Awake() {
    // Only the instance keeps the cooldown and takes the server's figures.
    if (Instance() != this) return;
    SDKManager::SetCooldown(this);
    _serverFigures = NetPlayer::connected().Connect([this](bool bindWeChat, int adCoin, int adCount) {
        // Not saved here: the figures reach the store with the record's next save.
        if (!_playerData) {
            eng::Log::Error("NetWork: no player record to take the server's figures");
            return;
        }
        _playerData->BindWeChat = bindWeChat;
        _playerData->adCoin = adCoin;
        _playerData->adCount = adCount;
    });
}

DataManager::~DataManager() {
    if (SDKManager::Cooldown() == this) SDKManager::SetCooldown(nullptr);
}

void DataManager::Init() {
    _encryptKey = eng::Settings::GetString(SaveKeySetting, DefaultSaveKey);
    if (_encryptKey.size() != 32) {
        // A key of another length cannot read the records this game writes.
        eng::Log::Error(
            "DataManager: the saveKey setting is not 32 bytes long; the built-in save key is used");
        _encryptKey = DefaultSaveKey;
    }
    _rijndaelManaged = std::make_unique<SaveCipher>(_encryptKey);
    LoadPlayerData();
    createEnergyTime = createEnergyMaxTime = Config::Get<float>("CreateEnergyTime");
    // An interval of nothing would earn a point every frame; the clock stops instead.
    if (!(createEnergyMaxTime > 0))
        eng::Log::Error(
            "DataManager: the CreateEnergyTime setting is not positive; energy is not earned by time");
}

std::optional<PlayerData> DataManager::ReadStored(const std::string& stored, std::string* error) const {
    return ReadRecord(*_rijndaelManaged, stored, error);
}

void DataManager::LoadPlayerData() {
    maxEnergy = Config::Get<int>("MaxEnergy");
    // Read before anything is replaced: a missing setting must stop the load, not cost the record.
    Config::Get<int>("CreateEnergyTime");

    std::string stored = eng::Prefs::GetString(PlayerKey);
    ::PlayerData record;
    if (stored.empty() && eng::Prefs::LastReadFailed()) {
        // Not a first start: the store could not say. A record saved now could replace the
        // player's real one once the store answers again, so this run plays unsaved.
        _storeLocked = true;
        eng::Log::Error(
            "DataManager: the preference store could not be read; this run plays with a new record "
            "that is not saved");
        // That line is the player's one notice; the saves that follow stay quiet.
        _saveFailing = _saveTipPending = true;
        record = ::PlayerData::CreatePlayerData();
        record.Energy = maxEnergy;
    } else if (stored.empty() && !eng::Prefs::SetAsidePath().empty()) {
        // The store file could not be read at all and was kept aside whole: the record in it is
        // lost to this game, which is not a first start.
        eng::Log::Error("DataManager: the player record was in the unreadable store kept as " +
                        eng::Prefs::SetAsidePath() + "; a new record takes its place");
        record = ::PlayerData::CreatePlayerData();
        _recordSetAside = true;
    } else if (stored.empty() && eng::Prefs::HasKey(PlayerKey)) {
        // A record is never saved empty: something else emptied it. Nothing is left to keep.
        eng::Log::Error("DataManager: the stored player record is empty; a new record takes its place");
        record = ::PlayerData::CreatePlayerData();
        _recordSetAside = true;
    } else if (stored.empty()) {
        record = ::PlayerData::CreatePlayerData();
        record.Energy = maxEnergy;
    } else {
        std::string error;
        auto loaded = ReadStored(stored, &error);
        if (loaded) {
            record = std::move(*loaded);
            record.IsNewPlayer = false;
            record.Guiding = false;
            AddEnergyWhileAway(record);
        } else {
            std::string asideKey = CorruptKeyFor(stored);
            eng::Log::Error(std::string("DataManager: the stored player record cannot be read (") + error +
                            (asideKey.empty()
                                 ? ")"
                                 : "); it is kept under " + asideKey + " and a new record takes its place"));
            if (asideKey.empty() || !eng::Prefs::SetString(asideKey, stored)) {
                _storeLocked = true;
                eng::Log::Error(
                    "DataManager: the unreadable player record could not be kept aside; it is left "
                    "in place and this run's progress is not saved");
                _saveFailing = _saveTipPending = true;
            } else {
                _recordSetAside = true;
            }
            record = ::PlayerData::CreatePlayerData();
        }
    }
    _playerData = std::make_unique<::PlayerData>(std::move(record));

    if (auto* sdk = SDKManager::Instance()) sdk->host().SDKLogin(_playerData->GUID);
    _playerData->DailyRefresh();
    _playerData->initWithDraw();
    _playerData->initVideo();
    checkWithDrawId();
    SavePlayerData();
}

std::string DataManager::CorruptKeyFor(const std::string& stored) {
    // A record kept aside earlier (say under another build's save key) is never replaced: the
    // next free of PlayerCorrupt38qmdvw, PlayerCorrupt38qmdvw2, ... takes this one.
    for (int n = 1; n <= kCorruptCopies; ++n) {
        std::string key = PlayerCorruptKey + (n == 1 ? std::string() : std::to_string(n));
        if (!eng::Prefs::HasKey(key)) return eng::Prefs::LastReadFailed() ? std::string() : key;
        if (eng::Prefs::GetString(key) == stored) return key;
    }
    return {};
}

void DataManager::AddEnergyWhileAway(::PlayerData& record) const {
    if (record.EndTime == 0 || record.Energy >= maxEnergy) return;
    int64_t now = eng::Clock::Now().Ticks();
    // A save stamped in the future (clock moved back) earns nothing.
    if (record.EndTime >= now) return;
    // Unsigned, so a stamp from a damaged record cannot overflow the difference.
    auto seconds = static_cast<int64_t>((static_cast<uint64_t>(now) - static_cast<uint64_t>(record.EndTime)) /
                                        static_cast<uint64_t>(eng::DateTime::kTicksPerSecond));
    if (seconds < 1) return;
    int interval = Config::Get<int>("CreateEnergyTime");
    // 0 adds nothing; a negative interval would take energy away.
    if (interval <= 0) return;
    int64_t energy = record.Energy + seconds / interval;
    record.Energy = energy >= maxEnergy ? maxEnergy : static_cast<int>(energy);
}

void DataManager::SavePlayerData() {
    if (!_playerData) return;
    if (_storeLocked || !_rijndaelManaged) {
        SaveFailed("the save store is not usable");
        return;
    }
    int64_t previousEnd = _playerData->EndTime;
    std::string error;
    try {
        _playerData->EndTime = eng::Clock::Now().Ticks();
        // Into the buffers of the last save, so nothing regrows; the parts of the record that did
        // not change keep their text.
        _saveText.clear();
        _recordText.Write(_saveText, *_playerData);
        if (repairUtf8(_saveText))
            eng::Log::Error(
                "DataManager: the player record held text that is not UTF-8; it was replaced by U+FFFD");
        const std::string* stored = _rijndaelManaged->EncryptKept(_saveText, &error);
        if (stored && eng::Prefs::SetString(PlayerKey, *stored)) {
            if (_saveFailing) eng::Log::Info("DataManager: the player record is saved again");
            _saveFailing = false;
            return;
        }
        if (error.empty()) error = "the preference store refused the write";
    } catch (const std::exception& e) {
        error = e.what();
    }
    _playerData->EndTime = previousEnd;
    SaveFailed(error);
}

void DataManager::SaveFailed(const std::string& reason) {
    // Every change saves: a store that refuses would otherwise fill the log and the screen.
    if (_saveFailing) return;
    _saveFailing = true;
    eng::Log::Error("DataManager: the player record was not saved: " + reason +
                    " (further failures are not logged until a save succeeds)");
    _saveTipPending = true;
    ShowPendingSaveTip();
}

void DataManager::ShowPendingSaveTip() {
    if (!changed().saveFailed.connected()) return;
    _saveTipPending = false;
    changed().saveFailed.Emit();
}

int DataManager::Version() const {
    if (eng::Prefs::HasKey(VersionKey)) return eng::Prefs::GetInt(VersionKey);
    if (auto* sdk = SDKManager::Instance()) return sdk->host().GetVersion();
    eng::Log::Error("DataManager: no host bridge to ask for the version");
    return 0;
}

void DataManager::SetVersion(int version) {
    eng::Prefs::SetInt(VersionKey, version);
}

void DataManager::addEnengy(int num) {
    if (!_playerData) return;
    _playerData->Energy = MyMath::AddClamped(_playerData->Energy, num);
    changed().energy.Emit();
    SavePlayerData();
}

void DataManager::UseEnergy(int num) {
    if (!_playerData) return;
    if (num > 0) {
        _playerData->Energy = MyMath::AddClamped(_playerData->Energy, -int64_t{num});
        changed().energy.Emit();
    }
    SavePlayerData();
}

void DataManager::LevelAdd() {
    if (!_playerData) return;
    _playerData->GameLevel = MyMath::AddClamped(_playerData->GameLevel, 1);
    changed().level.Emit();
    SavePlayerData();
}

void DataManager::unLockBook(int id) {
    if (_playerData) _playerData->unLockBook(id);
}

void DataManager::ResetADCDTime() {
    adCDTimes = static_cast<float>(Config::Get<int>("ADCD", 3));
}

void DataManager::checkWithDrawId() {
    _withDrawId = 0;
    if (!_playerData || _playerData->drawDatas.empty()) return;
    for (const auto& d : _playerData->drawDatas) {
        if (!d.isFinish) {
            _withDrawId = d.id;
            break;
        }
    }
    if (_withDrawId == 0) _withDrawId = _playerData->drawDatas.back().id;
}

void DataManager::withDraw(int id, const std::function<void(int id)>& send) {
    if (!_playerData) return;
    auto& list = _playerData->drawDatas;
    if (id < 1 || static_cast<size_t>(id) > list.size()) {
        eng::Log::Error("DataManager: withdrawal tier " + std::to_string(id) +
                        " is not in the player's list");
        return;
    }
    WithDrawData& entry = list[id - 1];
    if (WithDrawUtil::canWithDraw(id)) {
        if (send)
            send(id);
        else
            eng::Log::Error("DataManager: nothing sends the withdrawal of tier " + std::to_string(id));
    }
    entry.isFinish = true;
    entry.moneyTime = eng::Clock::Now();
    checkWithDrawId();
    _playerData->useAdCoin(WithDrawUtil::needCoin(id));
    SavePlayerData();
}

void DataManager::AddVideoProgress() {
    if (!_playerData) return;
    for (auto& v : _playerData->videos) {
        v.Progress += VideoUtil::RandomAddProg(v.id, v.Progress);
        // A bar never shows complete.
        if (v.Progress >= 1.0f) v.Progress = 0.99999f;
    }
    _playerData->todayVideoNum = MyMath::AddClamped(_playerData->todayVideoNum, 1);
    SavePlayerData();
}

void DataManager::SyncAdCount() {
    auto* net = NetWork::Instance();
    if (!net) {
        eng::Log::Error("DataManager: no server connection; syncadcount was not sent");
        return;
    }
    net->Send(
        "syncadcount", "",
        [](const std::string& msg) {
            SyncAdCountResp resp;
            std::string error;
            if (!eng::FromJson(msg, resp, &error)) {
                // The record keeps its own figures rather than taking zeros from a broken answer.
                eng::Log::Error("DataManager: the syncadcount answer cannot be read (" + error + ")");
                return;
            }
            if (auto* dm = DataManager::Instance()) dm->SyncAdCount(resp.adCoin, resp.adCount);
        },
        nullptr);
}

void DataManager::SyncAdCount(int adCoin, int adCount) {
    if (!_playerData) return;
    _playerData->adCoin = adCoin;
    _playerData->adCount = adCount;
    changed().coins.Emit();
    SavePlayerData();
}

void DataManager::UpdateCreateEnergy(float dt) {
    // The countdown holds while energy is full, and for good without a usable interval.
    if (_playerData->Energy >= maxEnergy || !(createEnergyMaxTime > 0)) return;
    createEnergyTime -= dt;
    if (createEnergyTime < 0) {
        if (_playerData->Energy < maxEnergy) addEnengy(1);
        createEnergyTime = createEnergyMaxTime;
    }
}

void DataManager::Update(float dt) {
    // A save that failed before the tips were up (at start) is told once they are.
    if (_saveTipPending) ShowPendingSaveTip();
    if (_playerData) UpdateCreateEnergy(dt);
    adCDTimes -= dt;
}
