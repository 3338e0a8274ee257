// The browser's side of the page host: the canvas, the sound worklet, key
// events and touch buttons, the freeze while nobody looks, the high-score
// file's storage, and window.varlok for tests and demos. The program
// (varlok.js) calls Module.page at every frame.
'use strict';

(function () {
  const canvas = document.getElementById('screen');
  const context = canvas.getContext('2d');
  const picture = context.createImageData(320, 200);
  const messageBox = document.getElementById('message');
  const address = new URLSearchParams(location.search);

  let started = false;  // the program runs, or has run
  const varlok = {
    done: false,
    status: null,
    traceLines: [],
    soundedSamples: 0,
    firstFrameMs: null,  // since the page began to load
    trace() { return this.traceLines.join(''); },
    // The 64,000 colour numbers of the screen, in a .pgm dump's order.
    screen() {
      if (!started) return null;
      const at = Module._varlok_screen_numbers();
      return at === 0 ? null : Array.from(Module.HEAPU8.subarray(at, at + 64000));
    },
    keyScript() { return started ? Module.UTF8ToString(Module._varlok_key_script()) : ''; },
  };
  window.varlok = varlok;

  function tell(text) {
    messageBox.textContent = text;
    messageBox.hidden = false;
  }

  // The 4:3 picture as large as the page allows, black bars around it.
  function fit() {
    const width = Math.min(innerWidth, innerHeight * 4 / 3);
    canvas.style.width = Math.floor(width) + 'px';
    canvas.style.height = Math.floor(width * 3 / 4) + 'px';
  }
  addEventListener('resize', fit);
  fit();

  // Sound: started by the first key or tap, as browsers allow.
  const sound = {
    context: null, node: null, started: false, muted: false,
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
        this.context = new AudioContext({sampleRate: 44100});
      } catch (error) {
        return;
      }
      this.context.audioWorklet.addModule('sound_worklet.js').then(() => {
        this.node = new AudioWorkletNode(this.context, 'speaker', {outputChannelCount: [1]});
        this.node.port.onmessage = (event) => {
          this.queued = event.data.queued;
          this.postedSinceReport = 0;
          varlok.soundedSamples = event.data.sounded;
        };
        this.node.connect(this.context.destination);
        this.started = true;
      }, (error) => tell('The sound could not start: ' + error.message + '. The game plays on without it.'));
      this.context.resume();
    },
    play(samples) {
      if (!this.started || this.muted) return;
      this.node.port.postMessage(samples, [samples.buffer]);
      this.postedSinceReport += samples.length;
    },
  };
  const muteButton = document.getElementById('mute');
  function toggleMute() {
    sound.muted = !sound.muted;
    muteButton.textContent = sound.muted ? 'Sound' : 'Mute';
  }
  muteButton.addEventListener('click', toggleMute);

  function toggleFullScreen() {
    if (document.fullscreenElement) {
      document.exitFullscreen();
    } else if (document.documentElement.requestFullscreen) {
      document.documentElement.requestFullscreen().catch(() => {});
    }
  }
  document.getElementById('fullscreen').addEventListener('click', toggleFullScreen);

  // Game time stands still while the page is hidden or has lost focus.
  let focused = true;
  addEventListener('blur', () => { focused = false; });
  addEventListener('focus', () => { focused = true; });

  // The page's keys work wherever the focus is, but in a text field, which
  // keeps its keys.
  let running = false;
  const typingIn = (target) => target instanceof HTMLElement &&
    (target.isContentEditable || ['INPUT', 'TEXTAREA', 'SELECT'].includes(target.tagName));
  addEventListener('keydown', (event) => {
    sound.start();
    if (!running || typingIn(event.target)) return;
    const done = Module.ccall('varlok_key_event', 'number',
      ['string', 'string', 'number', 'number', 'number', 'number', 'number'],
      [event.code, event.key, event.getModifierState('NumLock') ? 1 : 0, event.shiftKey ? 1 : 0,
        event.ctrlKey ? 1 : 0, event.altKey ? 1 : 0, event.repeat ? 1 : 0]);
    if (done & 1) event.preventDefault();
    if (done & 2) toggleFullScreen();
    if (done & 4) toggleMute();
  });
  addEventListener('pointerdown', () => sound.start());

  // Touch buttons: each always gives the same key; held, it repeats as a
  // keyboard does.
  const touch = document.getElementById('touch');
  if (matchMedia('(pointer: coarse)').matches) touch.hidden = false;
  addEventListener('touchstart', () => { touch.hidden = false; }, {once: true, passive: true});
  for (const button of touch.querySelectorAll('button')) {
    let repeat = null;
    const stop = () => { clearTimeout(repeat); clearInterval(repeat); repeat = null; };
    button.addEventListener('pointerdown', (event) => {
      event.preventDefault();
      sound.start();
      if (!running) return;
      const type = () => Module.ccall('varlok_type_key', null, ['string'], [button.dataset.key]);
      type();
      stop();
      repeat = setTimeout(() => { repeat = setInterval(type, 50); }, 300);
    });
    for (const end of ['pointerup', 'pointercancel', 'pointerleave']) button.addEventListener(end, stop);
  }

  document.getElementById('share').addEventListener('click', () => {
    if (!running && !varlok.done) return;
    const link = document.createElement('a');
    link.href = URL.createObjectURL(new Blob([varlok.keyScript()], {type: 'text/plain'}));
    link.download = 'varlok-game.keys';
    link.click();
    setTimeout(() => URL.revokeObjectURL(link.href), 1000);
  });

  // The high-score file's storage (IDBFS), and its lock between tabs.
  const storage = {state: 'free', release: null};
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
      running = true;
      canvas.focus();
      Module.callMain(Module.arguments);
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
      finished() {},
      traceLine(line) { varlok.traceLines.push(line); },
      done(status) {
        running = false;
        varlok.status = status;
        varlok.done = true;
      },
      failed(text) {
        running = false;
        varlok.status = 2;
        varlok.done = true;
        tell(text);
      },
      // The high-score file's lock (the program's flock). Taking it answers
      // 0 once it is held, with the stored file read again under it, and
      // EWOULDBLOCK until then (the program tries again); letting go saves
      // the file to IndexedDB and then hands the lock on.
      storageLock(take) {
        if (!take) {
          storage.state = 'saving';
          syncStorage(false).catch(() => {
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
            console.warn('reading the stored high score failed: ' + error);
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

  // Before the program starts: the stored high-score file, loaded, and the
  // run the address describes.
  async function prepare() {
    FS.mkdir('/storage');
    FS.mount(IDBFS, {}, '/storage');
    await syncStorage(true);
    // The file is stored from the start, so that reading the storage again
    // before a write never takes away the file the program holds open.
    if (!FS.analyzePath('/storage/HISCORE').exists) {
      FS.writeFile('/storage/HISCORE', new Uint8Array(0));
      await syncStorage(false);
    }
    const args = [];
    const keys = address.get('keys');
    if (keys !== null) {
      const response = await fetch(keys);
      if (!response.ok) throw new Error('Cannot fetch the key script ' + keys + ': ' + response.status + ' ' + response.statusText);
      FS.writeFile('/tmp/given.keys', new Uint8Array(await response.arrayBuffer()));
      args.push('--keys', '/tmp/given.keys');
    }
    for (const name of ['max-polls', 'seconds']) {
      if (address.has(name)) args.push('--' + name, address.get(name));
    }
    Module.arguments = args;
  }

  // The program steps at every animation frame. A browser gives none to a
  // page out of sight (the game stands still there anyway), and few to one
  // behind another window: a timer keeps such a page going.
  let lastAnimated = 0;
  function step() {
    lastAnimated = performance.now();
    return running && Module._varlok_animate() !== 0;
  }
  function animate() {
    if (step()) requestAnimationFrame(animate);
  }
  function startStepping() {
    animate();
    const starved = setInterval(() => {
      if (!running) clearInterval(starved);
      else if (performance.now() - lastAnimated > 100) step();
    }, 50);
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
