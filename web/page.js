// The browser's side of the page host: the canvas and the controls around
// it, the sound worklet, key events and touch buttons, the freeze while
// nobody looks, the high-score file's storage, the hall of fame (hall.js),
// key scripts to watch (key_scripts.js), the service worker, and
// window.varlok for tests and demos. The program (varlok.js) calls
// Module.page at every frame.
'use strict';

(function () {
  const canvas = document.getElementById('screen');
  const context = canvas.getContext('2d');
  const picture = context.createImageData(320, 200);
  const body = document.body;
  const messageBox = document.getElementById('message');
  const address = new URLSearchParams(location.search);
  const hiscoreFile = '/storage/HISCORE';

  let started = false;  // the program's runtime is up
  let failure = null;   // the first program could not start, and why
  // The programs the page has shown: each one's trace, by its number.
  const traces = new Map();
  let shownTrace = [];
  let playerId = 0;
  // What the page shows: where the program stands, and the state bits of
  // varlok_shown (1 over, 2 watched, 4 the player's program beneath).
  let stopPointer = 0;
  let shownBits = -1;
  let watched = null;  // the script being watched: {text, name}
  let speed = 1;

  const varlok = {
    done: false,
    status: null,
    stop: '',
    watching: false,
    soundedSamples: 0,
    firstFrameMs: null,  // since the page began to load
    traceLines: [],
    trace() { return shownTrace.join(''); },
    // The 64,000 colour numbers of the screen shown, in a .pgm dump's order.
    screen() {
      if (!started) return null;
      const at = Module._varlok_screen_numbers();
      return at === 0 ? null : Array.from(Module.HEAPU8.subarray(at, at + 64000));
    },
    keyScript() { return started ? Module.UTF8ToString(Module._varlok_key_script()) : ''; },
    // The notice over the picture now, and the panel's lines.
    notice() { return started ? Module.UTF8ToString(Module._varlok_notice_shown()) : ''; },
    panel: [],
    hall: null,  // the hall of fame's store, once open
    world: false,
  };
  window.varlok = varlok;

  // A line for the player beside the picture, and as a notice over it.
  function tell(text) {
    messageBox.textContent = text;
    messageBox.hidden = false;
    notice(text);
    fit();
  }
  const pendingNotices = [];
  function notice(text) {
    if (started) Module.ccall('varlok_notice', null, ['string'], [text]);
    else pendingNotices.push(text);
  }

  // Settings the browser keeps, where it keeps any.
  const settings = {
    get(name, otherwise) {
      try {
        const value = localStorage.getItem(`varlok-${name}`);
        return value === null ? otherwise : value;
      } catch (blocked) {
        return otherwise;
      }
    },
    set(name, value) {
      try {
        localStorage.setItem(`varlok-${name}`, value);
      } catch (blocked) { /* kept for this page only */ }
    },
  };

  // The layout: the 4:3 picture as large as the page allows once the
  // controls have their room, beside it (bars at least `sideLeast` wide)
  // or below it, whichever leaves the larger picture.
  const areas = ['menu', 'legend', 'move', 'act'].map((id) => document.getElementById(id));
  function setLayout(layout, width) {
    body.classList.toggle('side', layout === 'side');
    body.classList.toggle('below', layout === 'below');
    body.style.setProperty('--picture-width', `${width}px`);
    body.style.setProperty('--picture-height', `${width * 3 / 4}px`);
  }
  function fit() {
    const width = document.documentElement.clientWidth;
    const height = window.innerHeight;
    const touch = body.classList.contains('touch');
    const gap = 12;
    const [menu, legend, move, act] = areas;
    // Below: the controls' own height across the whole width.
    body.classList.add('measuring');
    setLayout('below', 0);
    const needed = menu.offsetHeight + legend.offsetHeight + Math.max(move.offsetHeight, act.offsetHeight) + 4 * 8;
    body.classList.remove('measuring');
    const below = Math.min(width, Math.max(0, height - needed) * 4 / 3);
    // Beside: what the bars hold must fit their height.
    const sideLeast = touch ? 150 : 190;
    let side = Math.min(height * 4 / 3, width - 2 * (sideLeast + gap));
    if (side > below) {
      setLayout('side', 4 * Math.floor(side / 4));
      const tallest = Math.max(menu.offsetHeight + move.offsetHeight, legend.offsetHeight + act.offsetHeight) + 8;
      if (tallest > height) side = 0;
    }
    const chosen = Math.max(side, below, 0);
    setLayout(side > below ? 'side' : 'below', 4 * Math.floor(chosen / 4));
  }
  addEventListener('resize', fit);

  // Touch controls show once the page is touched, or on a touch screen.
  function useTouch() {
    if (body.classList.contains('touch')) return;
    body.classList.add('touch');
    fit();
  }
  if (matchMedia('(pointer: coarse)').matches) body.classList.add('touch');
  addEventListener('touchstart', useTouch, { once: true, passive: true });
  fit();

  // Sound: started by the first key or tap, as browsers allow; a gain for
  // the volume.
  const volumeInput = document.getElementById('volume');
  const sound = {
    context: null, node: null, gain: null, started: false, muted: settings.get('mute', '0') === '1',
    volume: Math.min(100, Math.max(0, Number(settings.get('volume', '80')) || 0)),
    queued: 0, postedSinceReport: 0,
    // A browser that lets sound start unasked starts it at once; others on
    // the first key or tap, which resume the context.
    start() {
      if (this.context) {
        if (this.context.state === 'suspended') this.context.resume();
        return;
      }
      if (!window.AudioContext || !window.AudioWorkletNode) return;
      try {
        this.context = new AudioContext({ sampleRate: 44100 });
      } catch (error) {
        return;
      }
      this.context.audioWorklet.addModule('sound_worklet.js').then(() => {
        this.node = new AudioWorkletNode(this.context, 'speaker', { outputChannelCount: [1] });
        this.node.port.onmessage = (event) => {
          this.queued = event.data.queued;
          this.postedSinceReport = 0;
          varlok.soundedSamples = event.data.sounded;
        };
        this.gain = new GainNode(this.context, { gain: this.volume / 100 });
        this.node.connect(this.gain).connect(this.context.destination);
        this.started = true;
      }, (error) => tell(`The sound could not start (${error.message}): the game plays on without it.`));
      this.context.resume();
    },
    play(samples) {
      if (!this.started || this.muted) return;
      this.node.port.postMessage(samples, [samples.buffer]);
      this.postedSinceReport += samples.length;
    },
    setVolume(volume) {
      this.volume = volume;
      if (this.gain) this.gain.gain.value = volume / 100;
    },
  };
  const muteButton = document.getElementById('mute');
  function showMute() { muteButton.textContent = sound.muted ? 'Sound' : 'Mute'; }
  function toggleMute() {
    sound.muted = !sound.muted;
    settings.set('mute', sound.muted ? '1' : '0');
    showMute();
    notice(sound.muted ? 'Sound off' : 'Sound on');
  }
  showMute();
  volumeInput.value = sound.volume;
  muteButton.addEventListener('click', toggleMute);
  volumeInput.addEventListener('input', () => {
    sound.setVolume(Number(volumeInput.value));
    settings.set('volume', volumeInput.value);
    notice(`Volume ${volumeInput.value}%`);
  });
  // The slider gives the keys back to the game once let go.
  volumeInput.addEventListener('change', () => volumeInput.blur());

  function toggleFullScreen() {
    if (document.fullscreenElement) {
      document.exitFullscreen();
    } else if (document.documentElement.requestFullscreen) {
      document.documentElement.requestFullscreen().catch(() => {});
    }
  }
  document.getElementById('fullscreen').addEventListener('click', toggleFullScreen);

  // A clicked button never keeps the focus, so Space and Enter stay the
  // game's; the keyboard's Tab still reaches every one.
  for (const button of document.querySelectorAll('button')) {
    button.addEventListener('mousedown', (event) => event.preventDefault());
  }

  // Game time stands still while the page is hidden or has lost focus.
  let focused = true;
  addEventListener('blur', () => { focused = false; });
  addEventListener('focus', () => { focused = true; });

  // A key event for the program: bits of what to do (varlok_key_event).
  // `types`: the key goes to the program shown.
  function keyEvent(event, types) {
    const done = Module.ccall('varlok_key_event', 'number',
      ['string', 'string', 'number', 'number', 'number', 'number', 'number', 'number'],
      [event.code, event.key, event.getModifierState('NumLock') ? 1 : 0, event.shiftKey ? 1 : 0,
        event.ctrlKey ? 1 : 0, event.altKey ? 1 : 0, event.repeat ? 1 : 0, types ? 1 : 0]);
    if (done & 1) event.preventDefault();
    if (done & 2) toggleFullScreen();
    if (done & 4) toggleMute();
    return done;
  }

  // The page's keys work wherever the focus is, but in a text field, which
  // keeps its keys.
  const typingIn = (target) => target instanceof HTMLElement && (target.isContentEditable ||
    ['TEXTAREA', 'SELECT'].includes(target.tagName) || (target.tagName === 'INPUT' && target.type !== 'range'));
  const plainKey = (event) => !event.ctrlKey && !event.altKey && !event.metaKey;
  addEventListener('keydown', (event) => {
    sound.start();
    if (!started || typingIn(event.target)) return;
    if (hall.open) {
      keyEvent(event, false);
      if (plainKey(event)) hallKey(event);
      return;
    }
    const over = (shownBits & 1) !== 0;
    if (over || failure !== null) {
      const done = keyEvent(event, false);
      if ((shownBits & 4) !== 0) {
        if (done & 8) leave();
      } else if (plainKey(event) && ['Enter', 'NumpadEnter', 'Space'].includes(event.code) && !event.repeat) {
        event.preventDefault();
        playAgain();
      }
      return;
    }
    if (varlok.watching) {
      keyEvent(event, false);
      if (!plainKey(event) || event.repeat) return;
      if (event.code === 'Escape') leave();
      if (event.code === 'KeyF') faster();
      return;
    }
    keyEvent(event, true);
  });
  addEventListener('pointerdown', () => sound.start());

  // Touch buttons: each always gives the same key; held, it repeats as a
  // keyboard does.
  for (const button of document.querySelectorAll('.pad button')) {
    let repeat = null;
    const stop = () => { clearTimeout(repeat); clearInterval(repeat); repeat = null; };
    button.addEventListener('pointerdown', (event) => {
      event.preventDefault();
      sound.start();
      if (!started || getComputedStyle(button).visibility === 'hidden') return;
      const type = () => Module.ccall('varlok_type_key', null, ['string'], [button.dataset.key]);
      type();
      stop();
      repeat = setTimeout(() => { repeat = setInterval(type, 50); }, 300);
    });
    for (const end of ['pointerup', 'pointercancel', 'pointerleave']) button.addEventListener(end, stop);
  }

  function download(text, name) {
    const link = document.createElement('a');
    link.href = URL.createObjectURL(new Blob([text], { type: 'text/plain' }));
    link.download = name;
    link.click();
    setTimeout(() => URL.revokeObjectURL(link.href), 1000);
  }
  document.getElementById('share').addEventListener('click', () => {
    if (!started) return;
    if (varlok.watching && watched) download(watched.text, watched.name.replace(/^.*\//, '') || 'varlok-game.keys');
    else download(varlok.keyScript(), 'varlok-game.keys');
  });

  // The programs: a new one of the player's, a script watched over it, and
  // back.
  function playAgain() {
    if (!started) return;
    failure = null;
    messageBox.hidden = true;
    Module._varlok_play();
    fit();
  }
  function leave() {
    if (!started) return;
    Module._varlok_leave();
  }
  // Watches a script's bytes (named as the player gave it) from its game
  // `game` on; returns null, or why it cannot be played.
  function watch(bytes, name, game) {
    closeHall();
    const at = Module._malloc(Math.max(1, bytes.length));
    Module.HEAPU8.set(bytes, at);
    const refusal = Module.ccall('varlok_watch', 'number', ['number', 'number', 'string', 'number'],
      [at, bytes.length, name, game]);
    Module._free(at);
    if (refusal !== 0) return Module.UTF8ToString(refusal);
    watched = { text: new TextDecoder().decode(bytes), name };
    speed = 1;
    document.getElementById('speed').textContent = 'Faster';
    notice(body.classList.contains('touch') ? 'Watching a game' : 'Watching a game: F faster, Esc leaves');
    return null;
  }
  function faster() {
    speed = speed === 1 ? 4 : speed === 4 ? 16 : 1;
    Module._varlok_speed(speed);
    document.getElementById('speed').textContent = speed === 16 ? 'Normal speed' : 'Faster';
    notice(speed === 1 ? 'Normal speed' : `${speed} times as fast`);
  }
  document.getElementById('again').addEventListener('click', playAgain);
  document.getElementById('back').addEventListener('click', leave);
  document.getElementById('leave').addEventListener('click', leave);
  document.getElementById('speed').addEventListener('click', faster);

  // A key script dropped on the page is watched.
  addEventListener('dragover', (event) => {
    if (event.dataTransfer && Array.from(event.dataTransfer.types).includes('Files')) {
      event.preventDefault();
      event.dataTransfer.dropEffect = 'copy';
    }
  });
  addEventListener('drop', async (event) => {
    const file = event.dataTransfer && event.dataTransfer.files[0];
    if (!file) return;
    event.preventDefault();
    if (!started) return;
    try {
      const refusal = watch(await KeyScripts.file(file), file.name, 0);
      if (refusal) tell(refusal);
    } catch (error) {
      tell(error.message);
    }
  });

  // The hall of fame, drawn over the picture by the program: the player's
  // best games, and the world's where the page is served by a score server.
  const hall = {
    open: false,
    tab: 'mine',
    chosen: 0,
    games: [],
    worldGames: null,  // null while asked for
    worldProblem: null,
  };
  const listTop = 3;  // the panel's line of the first game
  const shown = 10;

  function pad(value, width) { return String(value).padStart(width); }
  function plainText(text, width) {
    return Array.from(text, (c) => (c >= ' ' && c <= '~' ? c : '?')).join('').slice(0, width).padEnd(width);
  }
  function day(iso) {
    const date = new Date(iso);
    return `${date.getFullYear()}-${String(date.getMonth() + 1).padStart(2, '0')}-${String(date.getDate()).padStart(2, '0')}`;
  }
  function minutes(seconds) {
    return `${Math.floor(seconds / 60)}:${String(Math.floor(seconds % 60)).padStart(2, '0')}`;
  }
  function hallList() { return hall.tab === 'world' ? (hall.worldGames || []) : hall.games; }

  function panelLines() {
    const world = hall.tab === 'world';
    const lines = [world ? ' HALL OF FAME           mine  >WORLD<' : ` HALL OF FAME          >MINE<${varlok.world ? '  world' : ''}`, ''];
    if (world) {
      lines.push('   #  NAME                        SCORE');
      (hall.worldGames || []).forEach((game, i) =>
        lines.push(`${pad(i + 1, 4)}  ${plainText(game.name, 24)}  ${pad(Math.round(game.score), 6)}`));
      if (hall.worldGames === null) lines.push(hall.worldProblem ? '   The score server did not answer.' : '   Asking the score server...');
      else if (hall.worldGames.length === 0) lines.push('   No games in the world\'s hall yet.');
    } else {
      lines.push('   #  SCORE  DATE        LENGTH  COLOUR');
      hall.games.forEach((game, i) => lines.push(`${pad(i + 1, 4)} ${pad(game.score, 6)}  ${day(game.date)}  ` +
        `${pad(minutes(game.length), 6)}  ${game.monochrome ? 'no' : 'yes'}`));
      if (hall.games.length === 0) lines.push('   No game finished yet.');
    }
    while (lines.length < listTop + shown + 1) lines.push('');
    lines.push(' Up, Down: choose     Enter: watch');
    lines.push(' S: save its keys     Esc: close');
    if (varlok.world) lines.push(world ? ' Tab: my games' : ' Tab: the world\'s    T: send it there');
    return lines;
  }
  function drawHall() {
    if (!hall.open) return;
    const count = hallList().length;
    hall.chosen = Math.min(Math.max(hall.chosen, 0), Math.max(count - 1, 0));
    varlok.panel = panelLines();
    Module.ccall('varlok_panel', null, ['string', 'number'],
      [varlok.panel.join('\n'), count > 0 ? listTop + hall.chosen : -1]);
  }
  async function loadHall() {
    if (!varlok.hall) return;
    try {
      const { games, setAside } = await varlok.hall.top(shown);
      hall.games = games;
      if (setAside > 0) VarlokHall.tellSetAside(tell, setAside);
    } catch (error) {
      console.warn('the hall of fame cannot be read:', error);
      tell('The browser did not let the page read the hall of fame.');
    }
    drawHall();
  }
  async function loadWorld() {
    hall.worldGames = null;
    hall.worldProblem = null;
    drawHall();
    try {
      hall.worldGames = await VarlokHall.worldTop(shown);
    } catch (error) {
      hall.worldProblem = error.message;
    }
    drawHall();
  }
  function openHall() {
    if (!started) return;
    hall.open = true;
    hall.tab = 'mine';
    hall.chosen = 0;
    body.classList.add('hall-open');
    body.classList.remove('world-tab');
    fit();
    drawHall();
    loadHall();
  }
  function closeHall() {
    if (!hall.open) return;
    hall.open = false;
    varlok.panel = [];
    body.classList.remove('hall-open', 'world-tab');
    document.getElementById('send').hidden = true;
    Module.ccall('varlok_panel', null, ['string', 'number'], ['', -1]);
    fit();
  }
  function switchTab() {
    if (!varlok.world) return;
    hall.tab = hall.tab === 'world' ? 'mine' : 'world';
    hall.chosen = 0;
    body.classList.toggle('world-tab', hall.tab === 'world');
    document.getElementById('send').hidden = true;
    if (hall.tab === 'world') loadWorld();
    else drawHall();
  }
  async function watchChosen() {
    const game = hallList()[hall.chosen];
    if (!game) return;
    if (hall.tab === 'mine') {
      const refusal = watch(new TextEncoder().encode(game.keys), `varlok-${game.score}.keys`, game.game);
      if (refusal) tell(refusal);
      return;
    }
    const url = `api/games/${game.id}/keys`;
    try {
      const refusal = watch(await KeyScripts.fetch(url), url, Number.isSafeInteger(game.game) ? game.game : 0);
      if (refusal) tell(refusal);
    } catch (error) {
      tell(error.message);
    }
  }
  async function saveChosen() {
    const game = hallList()[hall.chosen];
    if (!game) return;
    if (hall.tab === 'mine') {
      download(game.keys, `varlok-${game.score}.keys`);
      return;
    }
    const url = `api/games/${game.id}/keys`;
    try {
      download(await KeyScripts.fetch(url), `varlok-world-${game.id}.keys`);
    } catch (error) {
      tell(error.message);
    }
  }
  const nameInput = document.getElementById('name');
  function askName() {
    if (hall.tab !== 'mine' || !varlok.world || !hall.games[hall.chosen]) return;
    const form = document.getElementById('send');
    form.hidden = false;
    nameInput.value = settings.get('name', '');
    fit();
    nameInput.focus();
  }
  document.getElementById('send').addEventListener('submit', async (event) => {
    event.preventDefault();
    const game = hall.games[hall.chosen];
    const name = nameInput.value;
    const problem = VarlokHall.nameProblem(name);
    if (problem) {
      tell(problem);
      return;
    }
    document.getElementById('send').hidden = true;
    nameInput.blur();
    settings.set('name', name);
    try {
      const id = await VarlokHall.send(game, name);
      tell(`Sent to the world's hall as game ${id}.`);
    } catch (error) {
      tell(`The world's hall did not take it: ${error.message}`);
    }
    fit();
  });
  document.getElementById('send-cancel').addEventListener('click', () => {
    document.getElementById('send').hidden = true;
    nameInput.blur();
    fit();
  });
  nameInput.addEventListener('keydown', (event) => {
    if (event.key === 'Escape') document.getElementById('send-cancel').click();
  });
  function hallKey(event) {
    const keys = {
      ArrowUp: () => { hall.chosen--; drawHall(); },
      ArrowDown: () => { hall.chosen++; drawHall(); },
      Enter: watchChosen,
      NumpadEnter: watchChosen,
      Tab: switchTab,
      KeyS: saveChosen,
      KeyT: askName,
      Escape: closeHall,
    };
    const action = keys[event.code];
    if (!action) return;
    event.preventDefault();
    action();
  }
  document.getElementById('hall').addEventListener('click', () => (hall.open ? closeHall() : openHall()));
  document.getElementById('hall-close').addEventListener('click', closeHall);
  document.getElementById('hall-watch').addEventListener('click', watchChosen);
  document.getElementById('hall-save').addEventListener('click', saveChosen);
  document.getElementById('hall-world').addEventListener('click', switchTab);
  document.getElementById('hall-send').addEventListener('click', askName);
  // A game of the list chosen by pointing at its line.
  canvas.addEventListener('pointerdown', (event) => {
    if (!hall.open) return;
    const box = canvas.getBoundingClientRect();
    const line = Math.floor((event.clientY - box.top) / box.height * 25);
    if (line >= listTop && line < listTop + hallList().length) {
      hall.chosen = line - listTop;
      drawHall();
    }
  });
  canvas.addEventListener('dblclick', () => { if (hall.open) watchChosen(); });

  // A finished game of the player's goes into the hall of fame.
  async function keepGame(game) {
    try {
      await varlok.hall.add(game);
    } catch (error) {
      console.warn('the hall of fame did not keep a game:', error);
      tell(error && error.name === 'QuotaExceededError'
        ? 'The browser\'s storage for this page is full: this game is not kept in the hall of fame.'
        : 'The browser did not let the page keep this game in the hall of fame.');
    }
    if (hall.open) loadHall();
  }

  // The high-score file's storage (IDBFS), and its lock between tabs; where
  // the browser keeps nothing, a file in memory.
  const storage = { kept: true, state: 'free', release: null };
  const EWOULDBLOCK = 6;  // the C library's number for it
  function syncStorage(populate) {
    return new Promise((resolve, reject) => {
      FS.syncfs(populate, (error) => (error ? reject(error) : resolve()));
    });
  }

  window.Module = {
    canvas,
    arguments: [],
    print: (text) => console.log(text),
    printErr: (text) => console.warn(text),
    preRun: [() => {
      addRunDependency('page');
      prepare().then(() => removeRunDependency('page'), (error) => Module.page.failed(error.message));
    }],
    onRuntimeInitialized() {
      started = true;
      canvas.focus();
      for (const text of pendingNotices.splice(0)) notice(text);
      Module.callMain(Module.arguments);
      if (failure === null) {
        if (given && given.bytes) {
          const refusal = watch(given.bytes, given.name, 0);
          if (refusal) Module.page.failed(refusal);
        } else if (given) {
          Module.page.failed(given.error);
        } else {
          Module._varlok_play();
        }
      }
      startStepping();
    },
    page: {
      show(pixels) {
        if (varlok.firstFrameMs === null) varlok.firstFrameMs = performance.now();
        picture.data.set(Module.HEAPU8.subarray(pixels, pixels + 320 * 200 * 4));
        context.putImageData(picture, 0, 0);
      },
      soundStarted: () => sound.started && !sound.muted && sound.context.state === 'running',
      soundQueued: () => sound.queued + sound.postedSinceReport,
      play(samples, count) {
        sound.play(Module.HEAP16.slice(samples >> 1, (samples >> 1) + count));
      },
      frozen: () => document.hidden || !focused,
      // The page shows program `id` from now on.
      session(id, watching) {
        if (!traces.has(id)) {
          for (const old of traces.keys()) if (old !== id && (!watching || old !== playerId)) traces.delete(old);
          traces.set(id, []);
        }
        if (!watching) playerId = id;
        shownTrace = traces.get(id);
        varlok.traceLines = shownTrace;
        varlok.watching = watching !== 0;
        varlok.done = false;
        varlok.status = null;
        showState();
      },
      traceLine(line) { shownTrace.push(line); },
      done(status, message) {
        varlok.status = status;
        varlok.done = true;
        if (message) tell(message);
      },
      failed(text) {
        failure = text;
        varlok.status = 2;
        varlok.done = true;
        body.classList.add('over');
        tell(text);
      },
      gameFinished(score, game, monochrome, length, polls, keys, hiscore) {
        keepGame({ score, game, monochrome: monochrome !== 0, length, polls, keys, hiscore,
          date: new Date().toISOString(), version: Module.UTF8ToString(Module._varlok_version()) });
      },
      // The high-score file's lock (the program's flock). Taking it answers
      // 0 once it is held, with the stored file read again under it, and
      // EWOULDBLOCK until then (the program tries again); letting go saves
      // the file to IndexedDB and then hands the lock on.
      storageLock(take) {
        if (!storage.kept) return 0;
        if (!take) {
          storage.state = 'saving';
          syncStorage(false).catch((error) => {
            console.warn('saving the high score failed:', error);
            tell('This browser did not let the page keep the high score: it counts until the page is closed.');
          }).finally(() => {
            if (storage.release) storage.release();
            storage.release = null;
            storage.state = 'free';
          });
          return 0;
        }
        if (storage.state === 'held') return 0;
        if (storage.state === 'free') {
          storage.state = 'taking';
          const reread = () => syncStorage(true).catch((error) => {
            console.warn('reading the stored high score failed:', error);
          }).then(() => { storage.state = 'held'; });
          if (!navigator.locks) {
            reread();
          } else {
            navigator.locks.request('varlok-hiscore', () => new Promise((release) => {
              storage.release = release;
              reread();
            }));
          }
        }
        return EWOULDBLOCK;
      },
    },
  };

  // The key script the address names, read before the program starts.
  let given = null;

  // Whether the browser keeps anything for the page: IndexedDB is there and
  // opens (private modes and blocked storage have none, or refuse it).
  async function storageWorks() {
    if (typeof indexedDB === 'undefined' || indexedDB === null) return false;
    try {
      const opening = indexedDB.open('varlok-probe');
      await new Promise((resolve, reject) => {
        opening.onsuccess = () => { opening.result.close(); resolve(); };
        opening.onerror = () => reject(opening.error);
      });
      indexedDB.deleteDatabase('varlok-probe');
      return true;
    } catch (error) {
      return false;
    }
  }

  // Before the program starts: the stored high-score file, the hall of
  // fame, and the run the address describes.
  async function prepare() {
    FS.mkdir('/storage');
    storage.kept = await storageWorks();
    if (storage.kept) {
      try {
        FS.mount(IDBFS, {}, '/storage');
        await syncStorage(true);
      } catch (error) {
        console.warn('the stored high score cannot be read:', error);
        try { FS.unmount('/storage'); } catch (notMounted) { /* as it was */ }
        storage.kept = false;
      }
    }
    // The file is stored from the start, so that reading the storage again
    // before a write never takes away the file the program holds open.
    if (!FS.analyzePath(hiscoreFile).exists) {
      FS.writeFile(hiscoreFile, new Uint8Array(0));
      if (storage.kept) await syncStorage(false).catch(() => { storage.kept = false; });
    }
    const opened = await VarlokHall.open(tell);
    varlok.hall = opened.store;
    if (!storage.kept || !opened.kept) {
      tell('This browser keeps nothing for this page (a private window, or storage blocked): ' +
        'the high score and the hall of fame last only until it is closed.');
    }
    VarlokHall.hasWorld().then((world) => {
      varlok.world = world;
      body.classList.toggle('world', world);
    });

    const args = [];
    const keys = address.get('keys');
    if (keys !== null) {
      try {
        given = { bytes: await KeyScripts.fetch(keys), name: keys };
      } catch (error) {
        given = { error: error.message };
      }
    }
    for (const name of ['max-polls', 'seconds']) {
      if (address.has(name)) args.push(`--${name}`, address.get(name));
    }
    Module.arguments = args;
  }

  // Where the program shown stands, for the touch buttons and the page's.
  function showState() {
    const pointer = Module._varlok_stop();
    const bits = Module._varlok_shown();
    if (pointer === stopPointer && bits === shownBits) return;
    stopPointer = pointer;
    varlok.stop = Module.UTF8ToString(pointer);
    body.dataset.stop = varlok.stop;
    if (bits !== shownBits) {
      shownBits = bits;
      varlok.watching = (bits & 2) !== 0;
      body.classList.toggle('over', (bits & 1) !== 0 || failure !== null);
      body.classList.toggle('watching', varlok.watching);
      body.classList.toggle('beneath', (bits & 4) !== 0);
      fit();
    }
  }

  // The program steps at every animation frame. A browser gives none to a
  // page out of sight (the game stands still there anyway), and few to one
  // behind another window: a timer keeps such a page going.
  let lastAnimated = 0;
  function step() {
    lastAnimated = performance.now();
    Module._varlok_animate();
    showState();
  }
  function animate() {
    step();
    requestAnimationFrame(animate);
  }
  function startStepping() {
    animate();
    setInterval(() => {
      if (performance.now() - lastAnimated > 100) step();
    }, 50);
  }

  // Installed to a home screen, the page plays offline once loaded.
  if ('serviceWorker' in navigator) {
    navigator.serviceWorker.register('service_worker.js').catch((error) => {
      console.warn('the page cannot be kept for playing offline:', error);
    });
  }

  if (typeof WebAssembly !== 'object') {
    tell('This browser cannot run WebAssembly, which Varlok needs. A current Firefox, Chromium or Safari can.');
    return;
  }
  if (!window.AudioContext || !window.AudioWorkletNode) {
    tell('This browser has no Web Audio worklets: Varlok plays without sound.');
  }
  sound.start();
  const program = document.createElement('script');
  program.src = 'varlok.js';
  document.body.appendChild(program);
})();
