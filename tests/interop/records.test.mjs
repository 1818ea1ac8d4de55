// The game's records against @bsv/sdk, made by the real record code with a
// wallet of a fresh mnemonic on a devnet this file starts: the score record's
// signature verifies with the SDK over the record's canonical text, and the
// report's wrapped key unwraps with the sender's and with the operator's
// encryption key, and its part decrypts to the text.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { createDecipheriv } from 'node:crypto';
import { mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { BigNumber, BSM, ECIES, HD, Hash, Mnemonic, PrivateKey, PublicKey, Signature, Utils } from '@bsv/sdk';
import { startDevnet } from './devnet.mjs';

const bin = process.env.WYRM_BIN;
assert.ok(bin, 'WYRM_BIN must name the folder of the built programs');

const identityPath = "m/44'/236'/100'/0/0";
const encryptionPath = "m/44'/236'/101'/0/0";
const operatorKey = '03bd6fc939b0caf94ad1522f866f468c601a4f625c4c6296ae5ee90c6834b65a72';

let devnet;
let work;
let mnemonic;

const request = (...args) => devnet.request(...args);

const keyAt = (keyPath) => HD.fromSeed(Mnemonic.fromString(mnemonic).toSeed()).derive(keyPath).privKey;

// The identity signature's form: r and s, 32 bytes each, in base64.
function verifies(text, signatureBase64, publicKeyHex) {
  const bytes = Utils.toArray(signatureBase64, 'base64');
  assert.equal(bytes.length, 64);
  const signature = new Signature(new BigNumber(bytes.slice(0, 32)), new BigNumber(bytes.slice(32)));
  return BSM.verify(Utils.toArray(text, 'utf8'), signature, PublicKey.fromString(publicKeyHex));
}

// The probe with a data folder of its own; its printed record.
function probe(...args) {
  const data = mkdtempSync(path.join(work, 'data-'));
  const out = execFileSync(path.join(bin, 'records-interop-probe'),
    [args[0], path.join(work, 'mnemonic'), String(devnet.port), devnet.state, ...args.slice(1)],
    { encoding: 'utf8', env: { ...process.env, LOCALAPPDATA: data } });
  const printed = JSON.parse(out);
  assert.ok(printed.payload, `no record: ${printed.error}`);
  return JSON.parse(printed.payload);
}

before(async () => {
  work = mkdtempSync(path.join(tmpdir(), 'wyrm-records-work-'));
  devnet = await startDevnet(bin);

  // A fresh wallet whose identity holds the name "alice" on the platform.
  mnemonic = Mnemonic.fromRandom(128).toString();
  writeFileSync(path.join(work, 'mnemonic'), mnemonic, { mode: 0o600 });
  const identity = keyAt(identityPath);
  const pubkey = identity.toPublicKey().toString();
  const address = identity.toPublicKey().toAddress();
  const ts = Math.floor(Date.now() / 1000);
  const claim = `QX-PAYMAIL-CLAIM|alice|${pubkey}|${address}||${ts}`;
  const compact = Utils.toArray(BSM.sign(Utils.toArray(claim, 'utf8'), identity, 'base64'), 'base64');
  const claimed = await request('POST', '/api/paymail/claim',
    { alias: 'alice', pubkey, address, avatar: '', ts, sig: Utils.toBase64(compact.slice(1)) });
  assert.equal(claimed.status, 200, claimed.text);
});

after(async () => {
  if (devnet) await devnet.stop();
  rmSync(work, { recursive: true, force: true });
});

test("a score record's signature verifies with the SDK over its canonical text", () => {
  const record = probe('score');
  assert.equal(record.pubkey, keyAt(identityPath).toPublicKey().toString());
  assert.equal(record.tape_hash, Utils.toHex(Hash.sha256(Utils.toArray(record.tape, 'hex'))));
  const text = ['QX1', 'arcade_score', 'arcade', 'alice', 'alice', record.ts, 'wyrmstrike', record.score,
    record.week, record.entry, record.pay_addr, record.tape_hash].join('|');
  assert.ok(verifies(text, record.sig, record.pubkey), text);
  assert.ok(!verifies(text.replace(`|${record.score}|`, `|${record.score + 1}|`), record.sig, record.pubkey));
});

test("a report's key unwraps for the sender and the operator, and its part decrypts", () => {
  const message = 'Raiders pass through the left base. ünïcode too.';
  writeFileSync(path.join(work, 'report.txt'), message);
  const record = probe('report', path.join(work, 'report.txt'));
  assert.equal(record.to_handle, 'ferrowick');
  assert.equal(record.enc_v, 2);
  const sender = keyAt(encryptionPath);
  assert.equal(record.enc_pub, sender.toPublicKey().toString());

  const key = ECIES.electrumDecrypt(Utils.toArray(record.wrap_me, 'hex'), sender);
  const operator = PrivateKey.fromHex(Utils.toHex(Hash.sha256('orbweave devnet operator', 'utf8')));
  assert.equal(operator.toPublicKey().toString(), operatorKey);
  assert.deepEqual(ECIES.electrumDecrypt(Utils.toArray(record.wrap_to, 'hex'), operator), key);
  assert.equal(key.length, 32);

  const part = Buffer.from(record.pmessage1, 'hex');
  const decipher = createDecipheriv('aes-256-cbc', Buffer.from(key), part.subarray(0, 16));
  const plain = Buffer.concat([decipher.update(part.subarray(16)), decipher.final()]).toString('utf8');
  assert.equal(plain, message);
  assert.equal(record.pmessage2, undefined);

  const text = ['QX1', 'report', 'arcade', 'alice', 'alice', record.ts, record.enc_pub].join('|');
  assert.ok(verifies(text, record.sig, record.pubkey), text);
});
