// Key scripts from outside the page: the address's ?keys=, a file dropped on
// the page, a game of the world's hall. Each is read as a stream and given
// up at the bounds the program keeps (docs/key-script.md) as soon as it
// passes one, so a huge or endless download never fills the memory: 64 MiB
// in all, 1,000 bytes a line, 6,000 for the hiscore line. Every message
// names the script as the player gave it (its address, its file name).
'use strict';

const KeyScripts = (() => {
  const largest = 64 * 1024 * 1024;
  const longestLine = 1000;
  const longestHiscoreLine = 6000;
  const newline = 10;
  // Enough of a line's start to tell a hiscore line: blanks, then the word.
  const headLength = 64;

  // Whether the line that starts with `head` is a hiscore line, as the
  // program tells one: blanks, "hiscore", a blank.
  function isHiscoreLine(head) {
    let at = 0;
    while (at < head.length && (head[at] === 32 || head[at] === 9)) at++;
    const word = 'hiscore';
    for (let i = 0; i < word.length; i++) {
      if (head[at + i] !== word.charCodeAt(i)) return false;
    }
    return head[at + word.length] === 32 || head[at + word.length] === 9;
  }

  // Up to `headLength` bytes of `chunks` from chunk `index`, byte `at` on.
  function headAt(chunks, index, at) {
    const head = new Uint8Array(headLength);
    let length = 0;
    for (; index < chunks.length && length < headLength; index++, at = 0) {
      const part = chunks[index].subarray(at, at + headLength - length);
      head.set(part, length);
      length += part.length;
    }
    return head.subarray(0, length);
  }

  // The bytes of a script from `stream`, or an Error whose message says
  // which bound it passed, as the program says it ("NAME:LINE: ...").
  async function read(stream, name) {
    const reader = stream.getReader();
    const chunks = [];
    let total = 0;
    let lines = 0;  // complete lines so far
    let lineLength = 0;
    // Where the line being read starts: its chunk and its byte there. Its
    // start is looked at only once it is long.
    let lineChunk = 0;
    let lineAt = 0;
    const refuse = async (message) => {
      await reader.cancel().catch(() => {});
      throw new Error(message);
    };
    for (;;) {
      const { done, value } = await reader.read();
      if (done) break;
      total += value.length;
      chunks.push(value);
      for (let at = 0; at < value.length;) {
        const end = value.indexOf(newline, at);
        const stop = end < 0 ? value.length : end;
        lineLength += stop - at;
        if (lineLength > longestLine) {
          const hiscore = isHiscoreLine(headAt(chunks, lineChunk, lineAt));
          if (lineLength > longestHiscoreLine || !hiscore) {
            await refuse(`${name}:${lines + 1}: ` + (hiscore ? 'a hiscore line longer than 6,000 bytes'
              : 'a line longer than 1,000 bytes'));
          }
        }
        if (end < 0) break;
        lines++;
        lineLength = 0;
        lineChunk = chunks.length - 1;
        lineAt = end + 1;
        at = end + 1;
      }
      if (total > largest) await refuse(`${name}:${lines}: the script goes on past 64 MiB, the most a key script may hold`);
    }
    const bytes = new Uint8Array(total);
    let at = 0;
    for (const chunk of chunks) {
      bytes.set(chunk, at);
      at += chunk.length;
    }
    return bytes;
  }

  // The script at `url`, named `name` in messages (the address as given).
  async function fetchScript(url, name = url) {
    let response;
    try {
      response = await fetch(url, { cache: 'no-store' });
    } catch (error) {
      throw new Error(`cannot fetch the key script ${name}: ${error.message}`);
    }
    if (!response.ok) {
      throw new Error(`cannot fetch the key script ${name}: ${response.status} ${response.statusText}`.trimEnd());
    }
    try {
      return await read(response.body, name);
    } catch (error) {
      // A refusal names its line; a download cut off names the reason.
      throw error.message.startsWith(`${name}:`) ? error
        : new Error(`cannot fetch the key script ${name}: ${error.message}`);
    }
  }

  function readFile(file) {
    return read(file.stream(), file.name).catch((error) => {
      throw error.message.startsWith(`${file.name}:`) ? error
        : new Error(`cannot read the key script ${file.name}: ${error.message}`);
    });
  }

  return { fetch: fetchScript, file: readFile };
})();
