// Every payment that the devnet payment tests made (entries, score records,
// reports, retried passes), run through @bsv/sdk's script interpreter: each
// input must unlock the very output it spends.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { existsSync, readdirSync, readFileSync } from 'node:fs';
import path from 'node:path';
import { Spend, Transaction } from '@bsv/sdk';

const folder = process.env.WYRM_PAYMENT_TXS
  ?? path.join(process.env.WYRM_BIN ?? '.', '..', 'interop-payments');

function keptPayments() {
  assert.ok(existsSync(folder), `${folder} is missing: the payment integration tests write it`);
  const files = readdirSync(folder).filter((name) => name.endsWith('.json'));
  assert.ok(files.length > 0, `${folder} holds no payment`);
  return files.map((name) => ({ name, ...JSON.parse(readFileSync(path.join(folder, name), 'utf8')) }));
}

test('every input of every payment the devnet tests broadcast passes the script interpreter', () => {
  for (const kept of keptPayments()) {
    const tx = Transaction.fromHex(kept.raw);
    assert.equal(`${tx.id('hex')}.json`, kept.name);
    let spent = 0;
    tx.inputs.forEach((input, i) => {
      const source = Transaction.fromHex(kept.sources[input.sourceTXID]);
      assert.equal(source.id('hex'), input.sourceTXID, `${kept.name}: source of input ${i}`);
      const output = source.outputs[input.sourceOutputIndex];
      spent += output.satoshis;
      const spend = new Spend({
        sourceTXID: input.sourceTXID,
        sourceOutputIndex: input.sourceOutputIndex,
        sourceSatoshis: output.satoshis,
        lockingScript: output.lockingScript,
        transactionVersion: tx.version,
        otherInputs: tx.inputs.filter((_, j) => j !== i),
        outputs: tx.outputs,
        inputIndex: i,
        unlockingScript: input.unlockingScript,
        inputSequence: input.sequence,
        lockTime: tx.lockTime,
      });
      assert.equal(spend.validate(), true, `${kept.name}: input ${i}`);
    });
    const paid = tx.outputs.reduce((sum, output) => sum + output.satoshis, 0);
    assert.ok(spent > paid, `${kept.name}: pays no fee`);
  }
});
