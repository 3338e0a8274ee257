// The speaker's samples, played as they arrive: the page posts blocks of
// 16-bit samples, and this plays them in order, silence when it runs dry.
// It tells the page how much it holds (for the lead control) and how many
// samples that were not silent it has played.
class SpeakerProcessor extends AudioWorkletProcessor {
  constructor() {
    super();
    this.blocks = [];
    this.at = 0;  // in the first block
    this.queued = 0;
    this.sounded = 0;
    this.calls = 0;
    this.port.onmessage = (event) => {
      this.blocks.push(event.data);
      this.queued += event.data.length;
    };
  }

  process(inputs, outputs) {
    const out = outputs[0][0];
    for (let i = 0; i < out.length; i++) {
      if (this.blocks.length === 0) {
        out[i] = 0;
        continue;
      }
      const sample = this.blocks[0][this.at++];
      out[i] = sample / 32768;
      if (sample !== 0) this.sounded++;
      this.queued--;
      if (this.at === this.blocks[0].length) {
        this.blocks.shift();
        this.at = 0;
      }
    }
    for (let c = 1; c < outputs[0].length; c++) outputs[0][c].set(out);
    if (++this.calls % 4 === 0) this.port.postMessage({queued: this.queued, sounded: this.sounded});
    return true;
  }
}

registerProcessor('speaker', SpeakerProcessor);
