// The host controls on the page (buttons and keys, the same as the window's and the terminal's):
// a pause that holds the program's keyboard reads, speed steps, the status line and help drawn
// over the screen, a screenshot download; and the ending with Run again, in full screen too.
import assert from 'node:assert/strict';
import { mkdirSync } from 'node:fs';
import { join } from 'node:path';
import { test } from 'node:test';
import { DESKTOP, PHONE, describeEachBuild, pageState, root, waitForPhase } from './support.mjs';

const SHOTS = process.env.VELMO_WEB_SHOTS ?? join(root, 'build-web', 'shots');

const text = (page, id) => page.evaluate((which) => {
  const element = document.getElementById(which);
  return element.hidden ? null : element.textContent;
}, id);

async function waitForText(page, id, part) {
  await page.waitForFunction(([which, wanted]) => {
    const element = document.getElementById(which);
    return !element.hidden && element.textContent.includes(wanted);
  }, [id, part], { timeout: 10_000 });
}

async function readsStayFor(page, ms) {
  const before = (await pageState(page)).keyboardReads;
  await page.waitForTimeout(ms);
  return (await pageState(page)).keyboardReads === before;
}

describeEachBuild('host controls', (open, { buildKind }) => {
  test('a pause holds the keyboard reads, the speed steps are said, the help lists the keys', async () => {
    const { page, errors } = await open({ program: 'velmo1' });
    try {
      await page.waitForFunction(() => window.velmoPage.state()?.keyboardReads > 10);
      await page.click('[data-control="pause"]');
      await waitForText(page, 'host-status', 'paused');
      assert.equal(await text(page, 'host-status'), 'page: canvas, 24-bit colour | speed 1x | paused | not recording');
      assert.ok(await readsStayFor(page, 600), 'the program read the keyboard while paused');
      await page.focus('#screen');
      await page.keyboard.press('Control+F8');  // the key does the same
      await waitForText(page, 'host-status', 'running');
      assert.ok(!(await readsStayFor(page, 600)), 'the program did not go on after the resume');
      await page.click('[data-control="faster"]');
      await waitForText(page, 'host-status', 'speed 2x');
      await page.click('[data-control="startSpeed"]');
      await waitForText(page, 'host-status', 'speed 1x');
      await page.click('[data-control="help"]');
      await waitForText(page, 'host-help', 'Keys of the page (not given to the program)');
      assert.match(await text(page, 'host-help'), /Pause\/Ctrl\+F8 +pause \/ resume/);
      mkdirSync(SHOTS, { recursive: true });
      await page.screenshot({ path: join(SHOTS, `page-help-${buildKind.replace(' ', '-')}.png`) });
      await page.keyboard.press('Control+F1');
      await page.waitForFunction(() => document.getElementById('host-help').hidden);
      assert.equal((await pageState(page)).phase, 'running', 'a control ended the program');
      const download = page.waitForEvent('download');
      await page.click('#screenshot');
      assert.equal((await download).suggestedFilename(), 'velmo1-001.png');
      assert.deepEqual(errors, []);
    } finally {
      await page.close();
    }
  });

  for (const { name, device, enter } of [
    { name: 'a desktop', device: DESKTOP, enter: (page) => page.click('#full-screen') },
    { name: 'a phone', device: PHONE, enter: async (page) => { await page.tap('#screen'); await page.tap('#screen'); } },
  ]) {
    test(`on ${name}, a program that ends in full screen shows its ending and Run again there`, async () => {
      const { page, errors } = await open({ program: 'velmo3' }, { device });
      try {
        await page.waitForFunction(() => window.velmoPage.state()?.framesPresented > 0);
        await enter(page);
        await page.waitForFunction(() => document.getElementById('stage').classList.contains('full'));
        await page.focus('#screen');
        await page.keyboard.press('q');
        assert.equal((await waitForPhase(page, 'ended', 10_000)).exitStatus, 0);
        await waitForText(page, 'ending', 'velmo3 ended with exit status 0');
        const seen = await page.evaluate(() => {
          const ending = document.getElementById('ending').getBoundingClientRect();
          const again = document.getElementById('run-again').getBoundingClientRect();
          return {
            fullScreen: document.fullscreenElement?.id ?? null,
            inView: ending.top >= 0 && ending.bottom <= innerHeight && ending.left >= 0 && ending.right <= innerWidth,
            againSize: Math.min(again.width, again.height),
          };
        });
        assert.equal(seen.fullScreen, 'stage', 'the ending left full screen');
        assert.ok(seen.inView, 'the ending is not in view');
        assert.ok(seen.againSize >= 32, `Run again is ${seen.againSize} px`);
        mkdirSync(SHOTS, { recursive: true });
        await page.screenshot({ path: join(SHOTS, `page-ending-${name.replace(' ', '-')}-${buildKind.replace(' ', '-')}.png`) });
        await page.click('#run-again');
        await waitForPhase(page, 'running');
        assert.equal(await text(page, 'ending'), null, 'the ending stayed over the new run');
        assert.deepEqual(errors, []);
      } finally {
        await page.close();
      }
    });
  }
});
