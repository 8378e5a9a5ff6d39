// The browser's host: what a phone's native host answers, by method name, for the game running in
// this page. A web advert or login SDK is plugged in by setting window.pintu.host to another
// object with these methods before the game starts; answers to the asynchronous requests go back
// through pintu.answer(callbackName, arg), as a native host's messages do.
//
// This stand-in shows adverts as an overlay over the game (a rewarded video pays out only when it
// has run to the end and is closed) and the WeChat login as a prompt.
(function () {
  var pintu = (globalThis.pintu = globalThis.pintu || {});
  var config = {
    checkUpdate: true, checkAudit: true, auditTime: "2020-01-01", gameId: "pintu-web", version: 1,
    versionURL: location.origin + "/version.json", isWAppInstalled: true, as: "pintu-web-as",
    videoSeconds: 3, wechatCode: "web-openid:web-userid",
  };
  var shows = 0;
  pintu.events = [];

  // One overlay at a time, over the canvas: a title, a line of text and buttons.
  function overlay(title, text, buttons) {
    close();
    var box = document.createElement("div");
    box.id = "host-overlay";
    box.innerHTML = '<div class="panel"><h2></h2><p></p><div class="buttons"></div></div>';
    box.querySelector("h2").textContent = title;
    box.querySelector("p").textContent = text;
    var row = box.querySelector(".buttons");
    buttons.forEach(function (b) {
      var el = document.createElement("button");
      el.textContent = b.label;
      el.id = b.id;
      el.addEventListener("click", function () { b.run(); });
      row.appendChild(el);
    });
    document.getElementById("stage").appendChild(box);
    return box;
  }
  function close() {
    var old = document.getElementById("host-overlay");
    if (old) old.remove();
    if (timer) { clearInterval(timer); timer = 0; }
  }
  var timer = 0;

  function adInfo(type) {
    shows++;
    return JSON.stringify({
      a_networkFirmId: 15, a_adSourceId: "web-source-1", a_adSourceIndex: 0, a_ecpm: "32.5",
      a_headerBiddingAdSource: 0, a_showId: "web-" + Date.now() + "-" + shows, a_publisherRevenue: 0,
      a_currency: "CNY", a_country: 86, a_placementId: "web-reward-video", a_adFormat: 1,
      a_ecpmPrecision: "publisher_defined", a_adNetworkType: 1, a_networkPlacementId: "web-network-reward",
      a_ecpmLevel: 1, a_segmentId: "0", a_scenarioId: type, a_scenarioRewardName: "adCoin",
      a_scenarioRewardNumber: 1, a_subChannel: "web", a_channel: 1, a_customRule: "{}",
    });
  }

  pintu.host = {
    checkUpdate: function () { return config.checkUpdate; },
    checkAudit: function () { return config.checkAudit; },
    isWAppInstalled: function () { return config.isWAppInstalled; },
    getVersion: function () { return config.version; },
    auditTime: function () { return config.auditTime; },
    getGameId: function () { return config.gameId; },
    getVersionURL: function () { return config.versionURL; },
    // A real host seals this with the payload key; the stand-in asks the game to.
    getAs: function () { return pintu.seal(config.as); },

    playVideoAd: function (type) {
      var left = config.videoSeconds;
      var box = overlay("视频广告", "广告 " + left + " 秒", [
        { id: "host-video-close", label: "关闭", run: function () {
          close();
          pintu.answer("PlayVideoCallBack", left <= 0 ? adInfo(type) : "");
        } },
        { id: "host-video-fail", label: "加载失败", run: function () {
          close();
          pintu.answer("PlayVideoCallBack", "");
        } },
      ]);
      var text = box.querySelector("p");
      timer = setInterval(function () {
        left = Math.max(0, left - 1);
        text.textContent = left > 0 ? "广告 " + left + " 秒" : "广告已看完，关闭领取奖励";
      }, 1000);
    },
    playFullScreen: function () {
      overlay("全屏广告", "", [{ id: "host-fullscreen-close", label: "关闭", run: function () {
        close();
        pintu.answer("PlayFullScreenCallBack", "");
      } }]);
    },
    showInteractionAd: function () {
      overlay("插屏广告", "", [{ id: "host-interaction-close", label: "关闭", run: function () {
        close();
        pintu.answer("PlayInteractionCallBack", "");
      } }]);
    },
    showFeedAd: function () {},
    closeFeedAd: function () {},
    showRecommendationList: function () {
      overlay("推荐", "消消乐 · 连连看 · 数独", [{ id: "host-recommend-close", label: "关闭", run: close }]);
    },
    // The gallery is the browser's file picker: the picked file is written into the page's memory
    // file system and its path answered; a closed picker answers nothing.
    pickPhoto: function () {
      var input = document.createElement("input");
      input.type = "file";
      input.accept = "image/png,image/jpeg";
      input.style.display = "none";
      var done = false;
      function answer(path) {
        if (done) return;
        done = true;
        input.remove();
        pintu.answer("PickPhotoCallBack", path);
      }
      input.addEventListener("cancel", function () { answer(""); });
      input.addEventListener("change", function () {
        var file = input.files && input.files[0];
        if (!file) return answer("");
        file.arrayBuffer().then(function (bytes) {
          var path = "/tmp/picked-" + Date.now() + (file.type === "image/png" ? ".png" : ".jpg");
          var fs = Module.FS;
          try { fs.mkdirTree("/tmp"); } catch (e) {}
          fs.writeFile(path, new Uint8Array(bytes));
          answer(path);
        }, function () { answer(""); });
      });
      document.body.appendChild(input);
      input.click();
    },
    wLogin: function () {
      overlay("微信登录", "允许拼图使用你的微信账号登录？", [
        { id: "host-wlogin-yes", label: "允许", run: function () { close(); pintu.answer("WLoginCallBack", config.wechatCode); } },
        { id: "host-wlogin-no", label: "拒绝", run: function () { close(); pintu.answer("WLoginCallBack", ""); } },
      ]);
    },
  };
  // Statistics calls are kept in pintu.events.
  ["SDKLogin", "SDKRegister", "guide", "clickLogin", "gameEntrance", "uiEvent"].forEach(function (name) {
    pintu.host[name] = function () { pintu.events.push({ method: name, args: Array.prototype.slice.call(arguments) }); };
  });
  pintu.hostConfig = config;
})();
