// The wallet's keys, signed messages and transactions checked against
// @bsv/sdk: derivation from a fresh random mnemonic, MessageSign verified by
// the SDK, and every input of a built and signed transaction run through the
// SDK's script interpreter.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { mkdtempSync, writeFileSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import {
  BigNumber, BSM, HD, Hash, Mnemonic, P2PKH, Random, Signature, Spend, Transaction, UnlockingScript, Utils,
} from '@bsv/sdk';

const bin = process.env.WYRM_BIN;
assert.ok(bin, 'WYRM_BIN must name the folder of the built programs');

const paths = {
  receive: (i) => `m/44'/236'/1'/0/${i}`,
  identity: "m/44'/236'/100'/0/0",
  encryption: "m/44'/236'/101'/0/0",
  ordinals: "m/44'/236'/5'/0/0",
};

function freshMnemonic() {
  return Mnemonic.fromRandom(128).toString();
}

function sdkKey(mnemonic, keyPath) {
  const node = HD.fromSeed(Mnemonic.fromString(mnemonic).toSeed()).derive(keyPath);
  return { privateKey: node.privKey, publicKey: node.pubKey.toString(), address: node.privKey.toPublicKey().toAddress() };
}

// Runs the probe with the mnemonic and one request in files of a private temporary folder.
function probe(command, mnemonic, request) {
  const dir = mkdtempSync(path.join(tmpdir(), 'wyrm-interop-'));
  try {
    writeFileSync(path.join(dir, 'mnemonic'), mnemonic, { mode: 0o600 });
    writeFileSync(path.join(dir, 'request'), request);
    const out = execFileSync(path.join(bin, 'wallet-interop-probe'),
      [command, path.join(dir, 'mnemonic'), path.join(dir, 'request')], { encoding: 'utf8' });
    return JSON.parse(out);
  } finally {
    rmSync(dir, { recursive: true, force: true });
  }
}

test('derive prints the keys the SDK derives, and no private key', () => {
  const mnemonic = freshMnemonic();
  const out = execFileSync(path.join(bin, 'wyrmstrike-cli'), ['derive', '--mnemonic', mnemonic], { encoding: 'utf8' });
  const printed = JSON.parse(out);
  const expect = (entry, keyPath) => {
    const key = sdkKey(mnemonic, keyPath);
    assert.equal(entry.path, keyPath);
    assert.equal(entry.public_key, key.publicKey, keyPath);
    assert.equal(entry.address, key.address, keyPath);
    assert.ok(!out.includes(key.privateKey.toHex()), 'a private key was printed');
  };
  assert.equal(printed.receive.length, 4);
  printed.receive.forEach((entry, i) => {
    assert.equal(entry.index, i);
    expect(entry, paths.receive(i));
  });
  expect(printed.identity, paths.identity);
  expect(printed.encryption, paths.encryption);
  expect(printed.ordinals, paths.ordinals);
});

test('derive refuses an invalid mnemonic with exit code 2', () => {
  const words = freshMnemonic().split(' ');
  words[11] = words[11] === 'abandon' ? 'zoo' : 'abandon';
  let status = 0;
  try {
    execFileSync(path.join(bin, 'wyrmstrike-cli'), ['derive', '--mnemonic', words.slice(0, 11).join(' ')],
      { stdio: 'pipe' });
  } catch (e) {
    status = e.status;
    assert.match(e.stderr.toString(), /invalid mnemonic/);
    assert.equal(e.stdout.toString(), '');
  }
  assert.equal(status, 2);
});

test('MessageSign signatures verify with the SDK and name the signer', () => {
  const mnemonic = freshMnemonic();
  const identity = sdkKey(mnemonic, paths.identity);
  for (const message of ['', 'wyrmstrike', 'x'.repeat(253), 'Grüße 🐉']) {
    const { public_key: publicKey, signature } = probe('sign-message', mnemonic, message);
    assert.equal(publicKey, identity.publicKey);
    const bytes = Utils.toArray(message, 'utf8');
    const compact = Utils.toArray(signature, 'base64');
    assert.equal(compact.length, 65);
    assert.ok(compact[0] >= 31 && compact[0] <= 34, `header ${compact[0]}`);
    const sig = Signature.fromCompact(signature, 'base64');
    assert.ok(BSM.verify(bytes, sig, identity.privateKey.toPublicKey()), `message of ${bytes.length} bytes`);
    const recovered = sig.RecoverPublicKey(compact[0] - 31, new BigNumber(BSM.magicHash(bytes)));
    assert.equal(recovered.toString(), identity.publicKey);
  }
});

test('every input of a built and signed transaction passes the script interpreter', () => {
  const mnemonic = freshMnemonic();
  const randomTxid = () => Utils.toHex(Random(32));
  const coins = [
    { txid: randomTxid(), vout: 0, value: 700, owner: 'receive:0' },
    { txid: randomTxid(), vout: 3, value: 900, owner: 'receive:2', with_locking_script: true },
    { txid: randomTxid(), vout: 1, value: 1200, owner: 'identity' },
    { txid: randomTxid(), vout: 7, value: 50000, owner: 'receive:1' },
  ];
  const house = sdkKey(freshMnemonic(), paths.receive(0)).address;
  const record = Utils.toArray(JSON.stringify({ t: 'arcade_score', score: 1234 }), 'utf8');
  const outputs = [
    { amount: 3000, script: new P2PKH().lock(house).toHex() },
    { amount: 0, script: '006a' + Utils.toHex(pushData(record)) },
  ];
  const built = probe('pay', mnemonic, JSON.stringify({ coins, outputs, change_index: 1 }));
  assert.ok(built.raw, built.error);
  assert.equal(built.inputs.length, 4);

  const tx = Transaction.fromHex(built.raw);
  assert.equal(tx.inputs.length, built.inputs.length);
  assert.equal(tx.outputs[0].satoshis, 3000);
  assert.equal(tx.outputs[1].satoshis, 0);
  const change = tx.outputs[2];
  assert.equal(change.lockingScript.toHex(), new P2PKH().lock(sdkKey(mnemonic, paths.receive(1)).address).toHex());
  assert.equal(700 + 900 + 1200 + 50000 - 3000 - change.satoshis, built.fee);

  const spendOf = (i, unlockingScript, sourceSatoshis) => {
    const input = tx.inputs[i];
    const coin = built.inputs[i];
    const owner = sdkKey(mnemonic, coin.owner === 'identity' ? paths.identity : paths.receive(coin.owner.split(':')[1]));
    return new Spend({
      sourceTXID: input.sourceTXID,
      sourceOutputIndex: input.sourceOutputIndex,
      sourceSatoshis,
      lockingScript: new P2PKH().lock(owner.address),
      transactionVersion: tx.version,
      otherInputs: tx.inputs.filter((_, j) => j !== i),
      outputs: tx.outputs,
      inputIndex: i,
      unlockingScript,
      inputSequence: input.sequence,
      lockTime: tx.lockTime,
    });
  };
  tx.inputs.forEach((input, i) => {
    assert.equal(input.sourceTXID, built.inputs[i].txid);
    assert.equal(spendOf(i, input.unlockingScript, built.inputs[i].value).validate(), true, `input ${i}`);
  });
  // The interpreter does check: the wrong amount, or one changed signature byte, fails.
  assert.throws(() => spendOf(0, tx.inputs[0].unlockingScript, built.inputs[0].value + 1).validate());
  const forged = tx.inputs[0].unlockingScript.toBinary();
  forged[10] ^= 1;
  assert.throws(() => spendOf(0, UnlockingScript.fromBinary(forged), built.inputs[0].value).validate());
  assert.equal(tx.id('hex'), Utils.toHex(Hash.hash256(Utils.toArray(built.raw, 'hex')).reverse()));
});

test('the builder reports what is missing in its own words', () => {
  const mnemonic = freshMnemonic();
  const coins = [{ txid: Utils.toHex(Random(32)), vout: 0, value: 100, owner: 'receive:0' }];
  const outputs = [{ amount: 5000, script: new P2PKH().lock(sdkKey(mnemonic, paths.identity).address).toHex() }];
  const built = probe('pay', mnemonic, JSON.stringify({ coins, outputs }));
  // 85 bytes in the estimate form, 192 signed (107 bytes of unlocking script), at 1000 sat/kB.
  assert.equal(built.error, 'insufficient funds. Need 5192 sats, you have 100 in your Satchel wallet.');
});

// One push in the shortest form (the record is under 256 bytes).
function pushData(bytes) {
  if (bytes.length < 76) return [bytes.length, ...bytes];
  return [0x4c, bytes.length, ...bytes];
}

