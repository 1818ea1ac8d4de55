// orbweave-devnet's ledger against @bsv/sdk: a transaction that the SDK
// builds and signs is accepted, and the same transaction with one byte of
// its signature changed is refused.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { Hash, P2PKH, PrivateKey, Transaction, Utils } from '@bsv/sdk';
import { startDevnet } from './devnet.mjs';

const bin = process.env.WYRM_BIN;
assert.ok(bin, 'WYRM_BIN must name the folder of the built programs');

let devnet;
const request = (...args) => devnet.request(...args);

before(async () => { devnet = await startDevnet(bin); });
after(async () => { if (devnet) await devnet.stop(); });

const keyFor = (label) => PrivateKey.fromHex(Utils.toHex(Hash.sha256(label, 'utf8')));

// A faucet payment to `key`, read back as the SDK's source transaction.
async function fundedSource(key, sats) {
  const funded = await request('POST', '/devnet/fund', { address: key.toAddress(), sats });
  assert.equal(funded.status, 200, funded.text);
  const raw = await request('GET', `/v1/bsv/main/tx/${JSON.parse(funded.text).txid}/hex`);
  assert.equal(raw.status, 200, raw.text);
  return Transaction.fromHex(raw.text);
}

async function sdkPayment(key, to, sats) {
  const source = await fundedSource(key, sats);
  const tx = new Transaction();
  tx.addInput({ sourceTransaction: source, sourceOutputIndex: 0, unlockingScriptTemplate: new P2PKH().unlock(key) });
  tx.addOutput({ lockingScript: new P2PKH().lock(to.toAddress()), satoshis: 2000 });
  tx.addOutput({ lockingScript: new P2PKH().lock(key.toAddress()), satoshis: sats - 2000 - 500 });
  await tx.sign();
  return tx;
}

const broadcast = (hex) => request('POST', '/v1/bsv/main/tx/raw', { txhex: hex });

test('a transaction built and signed by the SDK is accepted', async () => {
  const key = keyFor('devnet interop payer');
  const tx = await sdkPayment(key, keyFor('devnet interop payee'), 100000);
  const reply = await broadcast(tx.toHex());
  assert.equal(reply.status, 200, reply.text);
  assert.equal(reply.text, JSON.stringify(tx.id('hex')));

  const coins = JSON.parse((await request('GET', `/v1/bsv/main/address/${key.toAddress()}/unspent/all`)).text);
  const change = coins.result.find((coin) => coin.tx_hash === tx.id('hex'));
  assert.ok(change, 'the change coin is listed');
  assert.equal(change.tx_pos, 1);
  assert.equal(change.value, 100000 - 2500);
});

test('the same transaction with one signature byte changed is refused', async () => {
  const tx = await sdkPayment(keyFor('devnet interop signer'), keyFor('devnet interop payee'), 50000);
  const bytes = Utils.toArray(tx.toHex(), 'hex');
  // version, one input, its prevout, the script length, then the push of the
  // DER signature: change a byte inside r.
  const signatureAt = 4 + 1 + 32 + 4 + 1 + 1;
  assert.equal(bytes[signatureAt], 0x30, 'a DER signature where expected');
  bytes[signatureAt + 8] ^= 0x01;

  const refused = await broadcast(Utils.toHex(bytes));
  assert.equal(refused.status, 400);
  assert.match(refused.text, /signature does not verify/);

  const accepted = await broadcast(tx.toHex());
  assert.equal(accepted.status, 200, accepted.text);
});
