// The page's current run, and the rule that the program the user chose is the one that runs: a
// choice makes its run current at once and retires the run before it, in whatever phase that
// one is, without waiting for it. A retired run ends as soon as its program can (at once if it
// is still loading) and is never shown, so keys always go to the run that was chosen last.
export class RunControl {
  // makeRun(name, isShown): a new run that paints and reports only while isShown() is true.
  constructor(makeRun) {
    this.makeRun = makeRun;
    this.current = null;
  }

  // The list's choice, or Run. The same program already loading is what was asked for: it stays.
  choose(name) {
    const previous = this.current;
    if (previous?.name === name && previous.phase === 'loading' && !previous.stopping) return previous;
    const run = this.makeRun(name, () => this.current === run);
    this.current = run;
    previous?.stop();
    run.start();
    return run;
  }

  stop() { return this.current?.stop(); }
}
