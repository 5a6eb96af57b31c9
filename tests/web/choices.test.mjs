// The program the user chose is the program that runs, whenever they choose it: with the list,
// Run or Stop, while a program loads (its script or its WebAssembly held back, as on a slow
// network), runs, has ended, or waits in its error ending. After every choice the first key ends
// the chosen program with exit status 0, and nothing else starts. Both builds.
import assert from 'node:assert/strict';
import { test } from 'node:test';
import {
  describeEachBuild, fontWithBadRecord, holdResponses, pageState, serveFont, waitForPhase,
} from './support.mjs';

const KEY_ENDS_WITHIN_MS = 30_000;  // generous: a busy machine or two cores, with the page's own build
const SETTLE_MS = 500;  // long enough for a stray run to start and show itself

function waitForRunning(page, program) {
  return page.waitForFunction((name) => {
    const state = window.velmoPage.state();
    return state?.program === name && state.phase === 'running' && !state.stopping && state.framesPresented > 0;
  }, program);
}

// The chosen program shows its screen, one key ends it with status 0, and it stays the page's run.
async function assertFirstKeyEnds(page, program) {
  await waitForRunning(page, program);
  await page.focus('#screen');
  await page.keyboard.press('q');
  const ended = await waitForPhase(page, 'ended', KEY_ENDS_WITHIN_MS);
  assert.deepEqual([ended.program, ended.exitStatus], [program, 0]);
  await page.waitForTimeout(SETTLE_MS);
  const after = await pageState(page);
  assert.deepEqual([after.program, after.phase], [program, 'ended'], 'nothing runs after the end');
  assert.equal(await page.inputValue('#program'), program);
}

// velmo3 with a font it cannot draw: its error ending waits for a key after its first read.
async function openInErrorEnding(open) {
  const opened = await open({ program: 'velmo3' }, { prepare: (page) => serveFont(page, fontWithBadRecord()) });
  await opened.page.waitForFunction(() => {
    const state = window.velmoPage.state();
    return state?.phase === 'running' && state.keyboardReads === 1 && state.framesPresented > 0;
  });
  await opened.page.waitForTimeout(SETTLE_MS);
  assert.equal((await pageState(opened.page)).keyboardReads, 1, 'velmo3 waits in its error ending');
  return opened;
}

// What the user does while velmo1 loads, and the program that must then run.
const WHILE_LOADING = [
  { choice: 'picks velmo3', act: (page) => page.selectOption('#program', 'velmo3'), runs: 'velmo3' },
  { choice: 'picks velmo1 again', act: (page) => page.selectOption('#program', 'velmo1'), runs: 'velmo1' },
  { choice: 'presses Run', act: (page) => page.click('#run'), runs: 'velmo1' },
  {
    choice: 'picks velmo2, then velmo1 again',
    act: async (page) => {
      await page.selectOption('#program', 'velmo2');
      await page.selectOption('#program', 'velmo1');
    },
    runs: 'velmo1',
  },
];
// The file held back, and how a Stop meanwhile ends the run: before its program started, or by
// the program's own end at its first keyboard read, as a window's close would.
const HELD_FILES = [
  { held: '/velmo1.js', stopped: { started: false, exitStatus: null, status: /velmo1 was stopped before it started/ } },
  { held: '/velmo1.wasm', stopped: { started: true, exitStatus: 0, status: /velmo1 ended with exit status 0/ } },
];

describeEachBuild('the chosen program runs', (open) => {
  async function withPage(opened, check) {
    const { page, errors } = await opened;
    try {
      await check(page);
      assert.deepEqual(errors, []);
    } finally {
      await page.close();
    }
  }

  for (const { held, stopped: stoppedAs } of HELD_FILES) {
    // Opens velmo1 with `held` not yet arrived; resolves to the page and the file's release.
    const openLoading = async () => {
      let release;
      const opened = await open({ program: 'velmo1' }, {
        prepare: async (page) => { release = await holdResponses(page, held); },
      });
      assert.deepEqual((await pageState(opened.page)).phase, 'loading');
      return { ...opened, release };
    };

    for (const { choice, act, runs } of WHILE_LOADING) {
      test(`while ${held} loads, the user ${choice}: ${runs} runs and its first key ends it`, async () => {
        const opened = await openLoading();
        await withPage(opened, async (page) => {
          await act(page);
          if (runs !== 'velmo1') await waitForRunning(page, runs);  // before the first load finishes
          opened.release();
          await assertFirstKeyEnds(page, runs);
        });
      });
    }

    test(`while ${held} loads, Stop ends the run, and Run then starts velmo1 anew`, async () => {
      const opened = await openLoading();
      await withPage(opened, async (page) => {
        await page.click('#stop');
        assert.match(await page.textContent('#status'), /Stopping velmo1/);
        opened.release();
        const stopped = await waitForPhase(page, 'ended', KEY_ENDS_WITHIN_MS);
        assert.deepEqual([stopped.program, stopped.started, stopped.exitStatus], ['velmo1', stoppedAs.started, stoppedAs.exitStatus]);
        assert.match(await page.textContent('#status'), stoppedAs.status);
        await page.click('#run');
        await assertFirstKeyEnds(page, 'velmo1');
      });
    });
  }

  test('while velmo1 runs, picking velmo3 runs velmo3', () => withPage(open({ program: 'velmo1' }), async (page) => {
    await waitForRunning(page, 'velmo1');
    await page.selectOption('#program', 'velmo3');
    await assertFirstKeyEnds(page, 'velmo3');
  }));

  test('while velmo3 runs, Run starts it anew', () => withPage(open({ program: 'velmo3' }), async (page) => {
    await page.waitForFunction(() => window.velmoPage.state()?.keyboardReads > 50);
    await page.click('#run');
    await waitForRunning(page, 'velmo3');
    assert.ok((await pageState(page)).keyboardReads < 50, 'a new run counts its reads from the start');
    await assertFirstKeyEnds(page, 'velmo3');
  }));

  test('after velmo1 has ended, picking velmo2 runs velmo2', () => withPage(open({ program: 'velmo1' }), async (page) => {
    await assertFirstKeyEnds(page, 'velmo1');
    await page.selectOption('#program', 'velmo2');
    await assertFirstKeyEnds(page, 'velmo2');
  }));

  test('in velmo3\'s error ending, picking velmo1 runs velmo1', () => withPage(openInErrorEnding(open), async (page) => {
    await page.selectOption('#program', 'velmo1');
    await assertFirstKeyEnds(page, 'velmo1');
  }));

  // The error came first: closing its ending keeps the error's status, as in the window.
  test('in velmo3\'s error ending, Stop ends it with the error\'s status 1, and Run starts it anew', () =>
    withPage(openInErrorEnding(open), async (page) => {
      await page.click('#stop');
      const stopped = await waitForPhase(page, 'ended', KEY_ENDS_WITHIN_MS);
      assert.deepEqual([stopped.program, stopped.exitStatus], ['velmo3', 1]);
      await page.click('#run');
      await page.waitForFunction(() => window.velmoPage.state()?.phase === 'running');
      assert.equal((await pageState(page)).program, 'velmo3');
    }));
});
