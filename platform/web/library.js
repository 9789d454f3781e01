// The page-side pieces of the web platform that html5.h has no call for, linked by emcc
// (--js-library); the C++ side declares each of them extern "C". Their state lives on one
// object of the page, window.tavlioWeb.
mergeInto(LibraryManager.library, {
  js_setup: function () {
    var w = (window.tavlioWeb = window.tavlioWeb || {});
    w.typed = "";
    w.active = false;
    w.sounds = {};
    w.playing = [];
    var input = document.getElementById("tavlio-input");
    if (!input) {
      input = document.createElement("input");
      input.id = "tavlio-input";
      document.body.appendChild(input);
    }
    w.input = input;
    input.setAttribute("autocomplete", "off");
    input.setAttribute("autocapitalize", "words");
    input.setAttribute("spellcheck", "false");
    // What the keyboard put into the input is taken out at once: the app keeps the text.
    var take = function () {
      if (w.active && input.value) w.typed += input.value;
      input.value = "";
    };
    input.addEventListener("input", function (e) {
      if (!e.isComposing) take();
    });
    input.addEventListener("compositionend", take);
    input.addEventListener("keydown", function (e) {
      if (!w.active) return;
      if (e.key === "Enter") {
        take();
        w.typed += "\n";
        e.preventDefault();
      } else if (e.key === "Backspace" && !input.value) {
        w.typed += "\b";
        e.preventDefault();
      }
    });
    // Sounds start with the first touch, click or key, as browsers ask.
    var unlock = function () {
      if (!w.audio) {
        var A = window.AudioContext || window.webkitAudioContext;
        if (A) w.audio = new A();
      }
      if (w.audio && w.audio.state === "suspended") w.audio.resume();
    };
    ["touchend", "mousedown", "keydown"].forEach(function (n) {
      document.addEventListener(n, unlock, true);
    });
    // No long-press menu on the table.
    document.getElementById("canvas").addEventListener("contextmenu", function (e) {
      e.preventDefault();
    });
  },

  js_has_touch: function () {
    return (navigator.maxTouchPoints || 0) > 0 || "ontouchstart" in window ? 1 : 0;
  },

  js_device_pixel_ratio: function () {
    return window.devicePixelRatio || 1;
  },

  js_screen_turn: function (landscape) {
    var t = (screen.orientation && screen.orientation.type) || "";
    if (landscape) return t === "landscape-secondary" ? 2 : 0;
    return t === "portrait-secondary" ? 3 : 1;
  },

  js_lock_orientation: function (locked) {
    var o = screen.orientation;
    if (!o) return;
    try {
      if (locked && o.lock) o.lock(o.type).catch(function () {});
      else if (!locked && o.unlock) o.unlock();
    } catch (e) {
      // Browsers lock only in full screen, or not at all: the app's own lock still holds.
    }
  },

  js_text_input: function (on, numeric) {
    var w = window.tavlioWeb;
    w.active = !!on;
    w.typed = "";
    var input = w.input;
    input.value = "";
    if (on) {
      input.setAttribute("inputmode", numeric ? "numeric" : "text");
      input.setAttribute("enterkeyhint", "done");
      input.focus({ preventScroll: true });
    } else {
      input.blur();
    }
  },

  js_input_focused: function () {
    return document.activeElement === window.tavlioWeb.input ? 1 : 0;
  },

  js_take_typed: function () {
    var w = window.tavlioWeb;
    var s = w.typed;
    w.typed = "";
    var n = lengthBytesUTF8(s) + 1;
    var p = _malloc(n);
    stringToUTF8(s, p, n);
    return p;
  },

  js_play_sound: function (path) {
    var w = window.tavlioWeb;
    if (!w.audio || w.audio.state !== "running") return;
    var name = UTF8ToString(path);
    var start = function (buffer) {
      // At most ten at once; the oldest makes room for the latest.
      w.playing = w.playing.filter(function (s) {
        return !s.ended;
      });
      if (w.playing.length >= 10) {
        var old = w.playing.shift();
        try {
          old.src.stop();
        } catch (e) {}
      }
      var src = w.audio.createBufferSource();
      src.buffer = buffer;
      src.connect(w.audio.destination);
      var entry = { src: src, ended: false };
      src.onended = function () {
        entry.ended = true;
      };
      w.playing.push(entry);
      src.start();
    };
    var known = w.sounds[name];
    if (known && known.buffer) return start(known.buffer);
    if (known) return; // still being decoded
    w.sounds[name] = {};
    try {
      var bytes = FS.readFile(name);
      w.audio.decodeAudioData(
        bytes.buffer.slice(bytes.byteOffset, bytes.byteOffset + bytes.length),
        function (b) {
          w.sounds[name].buffer = b;
          start(b);
        },
        function () {}
      );
    } catch (e) {}
  },

  js_open_address: function (url) {
    // With noopener the browser hands back no window even when it opened one.
    window.open(UTF8ToString(url), "_blank", "noopener");
    return 1;
  },

  js_online: function () {
    return navigator.onLine === false ? 0 : 1;
  },

  js_date_now: function () {
    return Date.now();
  },

  js_full_screen: function () {
    var d = document;
    if (d.fullscreenElement) {
      if (d.exitFullscreen) d.exitFullscreen();
    } else if (d.documentElement.requestFullscreen) {
      d.documentElement.requestFullscreen().catch(function () {});
    }
  },

  js_view_size: function (w, h) {
    var v = window.visualViewport;
    HEAPF64[w >> 3] = v ? v.width : window.innerWidth;
    HEAPF64[h >> 3] = v ? v.height : window.innerHeight;
  },

  js_sync_data: function () {
    var w = window.tavlioWeb || (window.tavlioWeb = {});
    if (w.syncing) {
      w.syncAgain = true;
      return;
    }
    w.syncing = true;
    var run = function () {
      FS.syncfs(false, function (err) {
        if (err) console.error("tavlio: the table could not be kept in the browser", err);
        if (w.syncAgain) {
          w.syncAgain = false;
          run();
          return;
        }
        w.syncing = false;
        w.synced = (w.synced || 0) + 1;
      });
    };
    run();
  },

  // ---- the gateway's WebSocket (platform/GatewaySocket.h drives it) ----
  // Each link is one WebSocket at a time; its messages wait in a queue until the frame takes
  // them. state: 0 connecting, 1 open, 2 closed.
  js_ws_new: function () {
    var w = window.tavlioWeb || (window.tavlioWeb = {});
    w.links = w.links || [];
    w.links.push({ ws: null, state: 2, inbox: [] });
    return w.links.length - 1;
  },

  js_ws_open: function (id, url) {
    var link = window.tavlioWeb.links[id];
    if (link.ws) {
      link.ws.onopen = link.ws.onmessage = link.ws.onclose = link.ws.onerror = null;
      try {
        link.ws.close();
      } catch (e) {}
    }
    link.inbox = [];
    link.state = 0;
    var ws;
    try {
      ws = new WebSocket(UTF8ToString(url), "tavlio-gateway");
    } catch (e) {
      link.ws = null;
      link.state = 2;
      return;
    }
    ws.binaryType = "arraybuffer";
    link.ws = ws;
    ws.onopen = function () {
      link.state = 1;
    };
    ws.onmessage = function (e) {
      // The gateway sends binary messages only; at most this many wait for the frame, as a
      // socket's receive buffer holds only so much.
      if (typeof e.data !== "string" && link.inbox.length < 4096)
        link.inbox.push(new Uint8Array(e.data));
    };
    ws.onclose = ws.onerror = function () {
      link.state = 2;
    };
  },

  js_ws_state: function (id) {
    return window.tavlioWeb.links[id].state;
  },

  js_ws_send: function (id, data, size) {
    var link = window.tavlioWeb.links[id];
    if (!link.ws || link.state !== 1) return 0;
    try {
      link.ws.send(HEAPU8.slice(data, data + size));
    } catch (e) {
      return 0;
    }
    return 1;
  },

  js_ws_close: function (id) {
    var link = window.tavlioWeb.links[id];
    if (link.ws) {
      link.ws.onopen = link.ws.onmessage = link.ws.onclose = link.ws.onerror = null;
      try {
        link.ws.close(1000);
      } catch (e) {}
    }
    link.ws = null;
    link.state = 2;
    link.inbox = [];
  },

  // The next message's size (it is copied into buf when it fits in cap, and dropped either
  // way); -1 when none waits.
  js_ws_take: function (id, buf, cap) {
    var link = window.tavlioWeb.links[id];
    if (!link.inbox.length) return -1;
    var m = link.inbox.shift();
    if (m.length <= cap) HEAPU8.set(m, buf);
    return m.length;
  },

  // ---- the site's configuration, read by the page before the app starts ----
  // One of its values ("gateway", "server", or "problem" when it cannot be used), in
  // memory of malloc's that the caller frees; 0 when it has none.
  js_site_config: function (key) {
    var c = (window.tavlioWeb && window.tavlioWeb.config) || { problem: "missing" };
    var v = c[UTF8ToString(key)];
    if (typeof v !== "string") return 0;
    var n = lengthBytesUTF8(v) + 1;
    var p = _malloc(n);
    stringToUTF8(v, p, n);
    return p;
  },

  // ---- invitations ----
  // The host name of a followed invitation (the page's address ends in ?join=NAME, or in
  // #join=NAME), once. The address loses it, so that a reload does not ask again.
  js_take_join_name: function () {
    var w = window.tavlioWeb || (window.tavlioWeb = {});
    if (!w.joinWatched) {
      w.joinWatched = true;
      w.takeJoin = function () {
        var query = new URLSearchParams(location.search);
        var hash = /^#join=(.*)$/.exec(location.hash || "");
        var name = query.get("join");
        if (name === null && hash) {
          try {
            name = decodeURIComponent(hash[1].replace(/\+/g, " "));
          } catch (e) {
            name = "";
          }
        }
        if (name === null) return;
        w.joinName = name;
        query.delete("join");
        var rest = query.toString();
        try {
          history.replaceState(null, "", location.pathname + (rest ? "?" + rest : ""));
        } catch (e) {}
      };
      window.addEventListener("hashchange", w.takeJoin);
      w.takeJoin();
    }
    var name = w.joinName;
    w.joinName = null;
    if (!name) return 0;
    var n = lengthBytesUTF8(name) + 1;
    var p = _malloc(n);
    stringToUTF8(name, p, n);
    return p;
  },

  // The site's own address, which opens the page (what follows # is the app's).
  js_site_address: function () {
    var a = location.origin + location.pathname;
    var n = lengthBytesUTF8(a) + 1;
    var p = _malloc(n);
    stringToUTF8(a, p, n);
    return p;
  },

  // 1: the system's share sheet opened; 2: the address was copied; 0: neither could be.
  js_share: function (text, address) {
    var t = UTF8ToString(text), url = UTF8ToString(address);
    var w = window.tavlioWeb || (window.tavlioWeb = {});
    w.lastInvitation = url;
    // Copied by a hidden text field where the clipboard API is missing or refused.
    var copyByHand = function () {
      var area = document.createElement("textarea");
      area.value = url;
      area.setAttribute("readonly", "");
      area.style.position = "fixed";
      area.style.opacity = "0";
      document.body.appendChild(area);
      area.select();
      var ok = false;
      try {
        ok = document.execCommand("copy");
      } catch (e) {}
      document.body.removeChild(area);
      return ok;
    };
    if (navigator.share && (!navigator.canShare || navigator.canShare({ url: url }))) {
      navigator.share({ title: "Tavlio", text: t, url: url }).catch(function () {});
      return 1;
    }
    if (navigator.clipboard && navigator.clipboard.writeText) {
      navigator.clipboard.writeText(url).catch(copyByHand);
      return 2;
    }
    return copyByHand() ? 2 : 0;
  },

  js_failed: function (why) {
    if (window.tavlioFailed) window.tavlioFailed(UTF8ToString(why));
  },

  js_started: function () {
    if (window.tavlioStarted) window.tavlioStarted();
  },
});
