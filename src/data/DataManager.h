#pragma once
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "data/PlayerData.h"
#include "data/RecordText.h"
#include "engine/Signal.h"
#include "engine/Singleton.h"
#include "net/AdCooldown.h"

// Owner of the one player record: keeps it encrypted in the preference store, loads or makes it at
// start-up, saves it whole after each change, and runs the energy clock and the advert cooldown
// (which the bridge checks its video requests against).
class DataManager : public eng::SingletonBehaviour<DataManager>, public AdCooldown {
  public:
    static constexpr const char* Tag = "38qmdvw";
    static constexpr const char* PlayerKey = "Player38qmdvw";
    static constexpr const char* VersionKey = "Version38qmdvw";
    static constexpr const char* InAuditKey = "InAudit38qmdvw";
    // The tip a player sees when the record cannot be saved.
    static constexpr const char* SaveFailedTipKey = "save_failed";
    // Where an unreadable stored record is kept before a fresh one replaces it.
    static constexpr const char* PlayerCorruptKey = "PlayerCorrupt38qmdvw";
    // How many unreadable records are kept aside at most (PlayerCorrupt38qmdvw, ...2, ...).
    static constexpr int kCorruptCopies = 8;
    // The tip a player sees on the home page after the record was kept aside as unreadable.
    static constexpr const char* RecordSetAsideTipKey = "save_broken";
    // Build setting holding the save key, and the key the game ships with.
    static constexpr const char* SaveKeySetting = "saveKey";
    static constexpr const char* DefaultSaveKey = "73960218457390614825079136084257";

    // AES-256-ECB with PKCS#7 over the UTF-8 text, Base64 outside.
    class SaveCipher {
      public:
        explicit SaveCipher(std::string key) : _key(std::move(key)) {}
        std::optional<std::string> Encrypt(std::string_view text, std::string* error = nullptr) const;
        // The same, kept by the cipher until its next use; null (and *error) on failure. The
        // blocks of the text that are as they were in the last text keep their stored form (a
        // cipher is used by one thread).
        const std::string* EncryptKept(std::string_view text, std::string* error = nullptr) const;
        // nullopt (and *error) on bad Base64, a wrong key or bad padding. A leading BOM is skipped.
        std::optional<std::string> Decrypt(std::string_view stored, std::string* error = nullptr) const;

      private:
        std::string _key;
        // The last text, padded, and its stored form (valid after a success), and a buffer for
        // the cipher's bytes.
        mutable std::string _plain, _stored, _bytes;
        mutable bool _lastValid = false;
    };

    // What changed in the record, told to whoever shows it: each is emitted after the change and
    // before the save. The record never calls a screen; the screens connect.
    struct Changes {
        eng::Signal<> coins;       // adCoin and adCount: spent, credited, or taken from the server
        eng::Signal<> withdrawal;  // the withdrawal progress: coins spent or credited
        eng::Signal<> energy;
        eng::Signal<> level;
        eng::Signal<> book;  // a picture of the book unlocked
        // A save failed: the player is told once (SaveFailedTipKey), until a save succeeds. Kept
        // until someone listens (the tip view comes up after the store).
        eng::Signal<> saveFailed;
    };
    // One set for the run, there before any record is, so a screen connects whenever it is made.
    static Changes& changed();

    ~DataManager() override;
    void Awake() override;
    const char* TypeName() const override { return "DataManager"; }

    // A stored record's text read back: nullopt (and *error) when it does not decrypt or is not a
    // record.
    static std::optional<::PlayerData> ReadRecord(const SaveCipher& cipher, const std::string& stored,
                                                  std::string* error);

    // Loads (or makes) the record and starts the energy clock; once, when the tables are ready.
    void Init();
    ::PlayerData* PlayerData() const { return _playerData.get(); }
    // True once after a load that kept the stored record aside as unreadable (the home page then
    // tells the player, RecordSetAsideTipKey).
    bool TakeRecordSetAsideNotice() { return std::exchange(_recordSetAside, false); }

    float ADCDTimes() const override { return adCDTimes; }
    void SetADCDTimes(float v) { adCDTimes = v; }
    int withDrawId() const { return _withDrawId; }
    int MaxEnergy() const { return maxEnergy; }
    float CreateEnergyTime() const { return createEnergyTime; }
    float CreateEnergyMaxTime() const { return createEnergyMaxTime; }

    // The configuration version in use: the stored one, or the installed game's.
    int Version() const;
    void SetVersion(int version);

    // Writes the whole record, encrypted. On failure (logged) the store keeps its previous value
    // and the live record is unchanged.
    void SavePlayerData();

    void addEnengy(int num);
    void UseEnergy(int num);
    void LevelAdd();
    void unLockBook(int id);
    void ResetADCDTime() override;
    // Claims tier id; send asks the server to pay it (the withdrawal screen passes
    // WeChatUtil::sendWithDraw), for the tiers that are paid by the server.
    void withDraw(int id, const std::function<void(int id)>& send);
    void AddVideoProgress();
    // Asks the server for the advert figures; the answer goes to SyncAdCount(adCoin, adCount).
    void SyncAdCount();
    void SyncAdCount(int adCoin, int adCount);
    // Finds the next withdrawal tier to claim.
    void checkWithDrawId();

    void Update(float dt) override;

  private:
    void LoadPlayerData();
    // The stored record, or nullopt (with the reason) when it cannot be read.
    std::optional<::PlayerData> ReadStored(const std::string& stored, std::string* error) const;
    void AddEnergyWhileAway(::PlayerData& record) const;
    // The preference key to keep an unreadable record under; empty when none is free.
    static std::string CorruptKeyFor(const std::string& stored);
    void UpdateCreateEnergy(float dt);
    // A save that failed: logged and told to the player once, until a save succeeds again.
    void SaveFailed(const std::string& reason);
    void ShowPendingSaveTip();

    float adCDTimes = 0;
    std::unique_ptr<::PlayerData> _playerData;
    std::string _encryptKey;
    std::unique_ptr<SaveCipher> _rijndaelManaged;
    int _withDrawId = 0;
    int maxEnergy = 0;
    float createEnergyTime = 0;
    float createEnergyMaxTime = 0;
    // Set when an unreadable stored record could not be kept aside: it is then never overwritten.
    bool _storeLocked = false;
    // The stored record was kept aside as unreadable and the player has not been told yet.
    bool _recordSetAside = false;
    // A save's buffers, kept from one save to the next: the record's text (its unchanged parts
    // kept, see RecordText); the cipher keeps the stored text.
    record_text::RecordText<::PlayerData> _recordText;
    std::string _saveText;
    bool _saveFailing = false;
    // The player has not been told yet (no tip view was up when the save failed).
    bool _saveTipPending = false;
    eng::Connection _serverFigures;
};
