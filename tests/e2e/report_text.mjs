// Reads the newest report on the devnet's chain and opens it with @bsv/sdk
// as the operator would: the transaction paying the report oracle address,
// its record in a data output, the record's signature over its canonical
// text, the operator's unwrapped key, and the decrypted text, which is
// printed.
//
//   node report_text.mjs SDK_FOLDER PORT CA_FILE REPORT_ORACLE_ADDRESS
import { createRequire } from 'node:module';
import { createDecipheriv } from 'node:crypto';
import { readFileSync } from 'node:fs';
import https from 'node:https';
import path from 'node:path';

const [sdkFolder, port, caFile, address] = process.argv.slice(2);
const require = createRequire(path.resolve(sdkFolder, 'package.json'));
const { BigNumber, BSM, ECIES, Hash, OP, PrivateKey, PublicKey, Script, Signature, Transaction, Utils } =
  require('@bsv/sdk');
const ca = readFileSync(caFile);

function get(urlPath) {
  return new Promise((resolve, reject) => {
    https.get({ host: 'localhost', port: Number(port), path: urlPath, ca }, (res) => {
      let text = '';
      res.setEncoding('utf8');
      res.on('data', (part) => { text += part; });
      res.on('end', () => (res.statusCode === 200 ? resolve(text) : reject(new Error(`${urlPath}: ${res.statusCode} ${text}`))));
    }).on('error', reject);
  });
}

function fail(message) {
  console.error(`report_text: ${message}`);
  process.exit(1);
}

const history = JSON.parse(await get(`/v1/bsv/main/address/${address}/unconfirmed/history`));
const listed = Array.isArray(history) ? history : history.result ?? [];
if (listed.length === 0) fail(`no transaction pays ${address}`);
const txid = listed[listed.length - 1].tx_hash;
const tx = Transaction.fromHex((await get(`/v1/bsv/main/tx/${txid}/hex`)).trim());

// The record is a data push after OP_RETURN, where the SDK keeps the rest of
// the script as the OP_RETURN chunk's data: its pushes are read again.
function pushes(chunks) {
  const out = [];
  for (const chunk of chunks) {
    if (!chunk.data || chunk.data.length === 0) continue;
    if (chunk.op === OP.OP_RETURN) out.push(...pushes(Script.fromBinary(chunk.data).chunks));
    else out.push(chunk.data);
  }
  return out;
}

let record;
for (const output of tx.outputs) {
  for (const data of pushes(output.lockingScript.chunks)) {
    try {
      const parsed = JSON.parse(Utils.toUTF8(data));
      if (parsed && parsed.type === 'report') record = parsed;
    } catch {
      // not a record
    }
  }
}
if (!record) fail(`${txid} holds no report record`);

// The writer's signature over the canonical text covers the lower-cased enc_pub.
const canonical = ['QX1', 'report', 'arcade', record.actor, record.handle, record.ts, record.enc_pub].join('|');
const sig = Utils.toArray(record.sig, 'base64');
const signature = new Signature(new BigNumber(sig.slice(0, 32)), new BigNumber(sig.slice(32)));
if (!BSM.verify(Utils.toArray(canonical, 'utf8'), signature, PublicKey.fromString(record.pubkey))) {
  fail('the report\'s signature does not verify');
}

// The devnet operator's fixed key.
const operator = PrivateKey.fromHex(Utils.toHex(Hash.sha256('orbweave devnet operator', 'utf8')));
const key = ECIES.electrumDecrypt(Utils.toArray(record.wrap_to, 'hex'), operator);
const part = Buffer.from(record.pmessage1, 'hex');
const decipher = createDecipheriv('aes-256-cbc', Buffer.from(key), part.subarray(0, 16));
const text = Buffer.concat([decipher.update(part.subarray(16)), decipher.final()]).toString('utf8');
console.log(JSON.stringify({ txid, handle: record.handle, to_handle: record.to_handle, text }));
