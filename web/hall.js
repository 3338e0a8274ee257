// The hall of fame: every game the player finishes in the page, kept in
// the browser's IndexedDB with what replays it (its key script from the
// program's start, the high-score bytes it started from), and the world's
// hall of the score server that serves the page, when one does.
//
// The store's schema is IndexedDB's version of the database; each game is
// written in one transaction, so two tabs finishing games at once both keep
// theirs. A game stored damaged (by another program, a broken disk) is
// moved to the store "setAside", never deleted, and the player is told. A
// database that cannot be opened is left as it is and the player told:
// games are then kept in memory until the page is closed.
'use strict';

const VarlokHall = (() => {
  const databaseName = 'varlok-hall';
  const schemaVersion = 1;

  // A stored game as this page writes it.
  function isGame(game) {
    const whole = (value, least) => Number.isSafeInteger(value) && value >= least;
    return game !== null && typeof game === 'object' && whole(game.score, 0) && whole(game.game, 1) &&
      whole(game.polls, 0) && typeof game.length === 'number' && game.length >= 0 &&
      typeof game.monochrome === 'boolean' && typeof game.date === 'string' && !Number.isNaN(Date.parse(game.date)) &&
      typeof game.keys === 'string' && game.keys.startsWith('seconds ') && typeof game.hiscore === 'string' &&
      /^[A-Za-z0-9+/]*=*$/.test(game.hiscore) && typeof game.version === 'string';
  }

  // Best first; of equal scores the earlier.
  function ranked(games) {
    return games.sort((a, b) => b.score - a.score || a.date.localeCompare(b.date) || (a.id ?? 0) - (b.id ?? 0));
  }

  function request(r) {
    return new Promise((resolve, reject) => {
      r.onsuccess = () => resolve(r.result);
      r.onerror = () => reject(r.error);
    });
  }

  function finished(transaction) {
    return new Promise((resolve, reject) => {
      transaction.oncomplete = () => resolve();
      transaction.onerror = () => reject(transaction.error);
      transaction.onabort = () => reject(transaction.error || new Error('the transaction was aborted'));
    });
  }

  // Games held in memory, where the browser keeps none.
  class MemoryStore {
    constructor() { this.games = []; }
    async add(game) {
      this.games.push({ ...game, id: this.games.length + 1 });
    }
    async top(n) { return { games: ranked([...this.games]).slice(0, n), setAside: 0 }; }
  }

  class DatabaseStore {
    constructor(database) { this.database = database; }

    async add(game) {
      const transaction = this.database.transaction('games', 'readwrite');
      transaction.objectStore('games').add(game);
      await finished(transaction);
    }

    // The n best, setting aside the damaged games met on the way.
    async top(n) {
      const transaction = this.database.transaction(['games', 'setAside'], 'readwrite');
      const found = [];
      let setAside = 0;
      const walk = transaction.objectStore('games').index('score').openCursor(null, 'prev');
      walk.onsuccess = () => {
        const cursor = walk.result;
        if (!cursor) return;
        if (!isGame(cursor.value)) {
          setAside += this.setAside(transaction, cursor);
        } else if (found.length >= n && cursor.value.score < found[n - 1].score) {
          return;
        } else {
          found.push(cursor.value);
        }
        cursor.continue();
      };
      await finished(transaction);
      return { games: ranked(found).slice(0, n), setAside };
    }

    // Every stored game looked at once: damaged ones set aside, also those
    // the score's index cannot list. Returns how many.
    async check() {
      const transaction = this.database.transaction(['games', 'setAside'], 'readwrite');
      let setAside = 0;
      const walk = transaction.objectStore('games').openCursor();
      walk.onsuccess = () => {
        const cursor = walk.result;
        if (!cursor) return;
        if (!isGame(cursor.value)) setAside += this.setAside(transaction, cursor);
        cursor.continue();
      };
      await finished(transaction);
      return setAside;
    }

    setAside(transaction, cursor) {
      transaction.objectStore('setAside').add({ game: cursor.value, key: cursor.primaryKey,
        setAside: new Date().toISOString() });
      cursor.delete();
      return 1;
    }
  }

  function upgrade(database, oldVersion) {
    if (oldVersion < 1) {
      const games = database.createObjectStore('games', { keyPath: 'id', autoIncrement: true });
      games.createIndex('score', 'score');
      database.createObjectStore('setAside', { autoIncrement: true });
    }
  }

  // The player's hall: `tell(text)` says what went wrong, in plain words.
  // Resolves to a store with add(game) and top(n), never rejects.
  async function open(tell) {
    if (typeof indexedDB === 'undefined' || indexedDB === null) return { store: new MemoryStore(), kept: false };
    let database;
    try {
      const opening = indexedDB.open(databaseName, schemaVersion);
      opening.onupgradeneeded = (event) => upgrade(opening.result, event.oldVersion);
      opening.onblocked = () => tell('The hall of fame waits for the page open in another tab to be reloaded.');
      database = await request(opening);
    } catch (error) {
      console.warn('the hall of fame cannot be opened:', error);
      tell(error && error.name === 'VersionError'
        ? 'The hall of fame was kept by a newer page: it is left as it is, and this page keeps its games only until it is closed.'
        : 'The browser did not open the hall of fame: it is left as it is, and this page keeps its games only until it is closed.');
      return { store: new MemoryStore(), kept: false };
    }
    const store = new DatabaseStore(database);
    database.onversionchange = () => {
      database.close();
      tell('A newer page in another tab changed the hall of fame: reload this page to keep your games.');
    };
    try {
      const setAside = await store.check();
      if (setAside > 0) tellSetAside(tell, setAside);
    } catch (error) {
      console.warn('the hall of fame cannot be read:', error);
    }
    return { store, kept: true };
  }

  function tellSetAside(tell, count) {
    tell(`${count === 1 ? 'A damaged game' : `${count} damaged games`} of the hall of fame ` +
      `${count === 1 ? 'was' : 'were'} set aside, not deleted.`);
  }

  // The world's hall, from the score server that serves the page: the list
  // of its best games, or null where there is no such server.
  async function worldTop(n) {
    const response = await fetch(`api/top?n=${n}`, { cache: 'no-store' });
    if (!response.ok) throw new Error(`${response.status} ${response.statusText}`.trimEnd());
    const games = await response.json();
    if (!Array.isArray(games)) throw new Error('not a list of games');
    return games.filter((game) => game && Number.isSafeInteger(game.id) && typeof game.name === 'string' &&
      Number.isFinite(game.score));
  }

  // Whether the page is served with a world's hall.
  async function hasWorld() {
    try {
      await worldTop(1);
      return true;
    } catch (error) {
      return false;
    }
  }

  // Sends a game to the world's hall under `name`; resolves to its number
  // there, or rejects with the server's one line of why not.
  async function send(game, name) {
    const claim = { name, score: game.score, keys: game.keys };
    if (game.hiscore) claim.hiscore = game.hiscore;
    let response;
    try {
      response = await fetch('api/games', { method: 'POST', headers: { 'Content-Type': 'application/json' },
        body: JSON.stringify(claim), cache: 'no-store' });
    } catch (error) {
      throw new Error(`the score server cannot be reached (${error.message})`);
    }
    if (response.status === 201) return (await response.json()).id;
    const reason = (await response.text()).split('\n')[0].trim().slice(0, 200);
    throw new Error(reason || `the score server answered ${response.status}`);
  }

  // A name the world's hall takes: 1 to 24 characters of printable ASCII.
  function nameProblem(name) {
    if (name.length === 0) return 'A name, please: 1 to 24 letters, digits or signs.';
    if (name.length > 24) return 'A name of at most 24 characters, please.';
    if (!/^[\x20-\x7e]+$/.test(name)) return 'Letters, digits and signs of plain ASCII only, please.';
    return null;
  }

  return { open, worldTop, hasWorld, send, nameProblem, tellSetAside };
})();
