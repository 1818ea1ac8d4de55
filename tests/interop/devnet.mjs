// A devnet of a test file's own: orbweave-devnet on a free port with a
// temporary state folder, and HTTPS requests that trust only its CA.
import assert from 'node:assert/strict';
import { spawn } from 'node:child_process';
import { mkdtempSync, readFileSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import https from 'node:https';
import { createInterface } from 'node:readline';

function firstLine(stream, ms) {
  return new Promise((resolve, reject) => {
    const timer = setTimeout(() => reject(new Error('orbweave-devnet did not start')), ms);
    createInterface({ input: stream }).once('line', (line) => {
      clearTimeout(timer);
      resolve(line);
    });
  });
}

// Starts the devnet from the programs' folder `bin`; resolves to
// { port, state, request(method, path, body), stop() }.
export async function startDevnet(bin) {
  const state = mkdtempSync(path.join(tmpdir(), 'wyrm-interop-devnet-'));
  const devnet = spawn(path.join(bin, 'orbweave-devnet'), ['--port', '0', '--state', state, '--block-seconds', '0'],
    { stdio: ['ignore', 'pipe', 'inherit'] });
  const line = await firstLine(devnet.stdout, 20000);
  const match = /^listening on https:\/\/localhost:(\d+)$/.exec(line);
  assert.ok(match, `unexpected first line: ${line}`);
  const port = Number(match[1]);
  const ca = readFileSync(path.join(state, 'ca.pem'));

  const request = (method, urlPath, body) => new Promise((resolve, reject) => {
    const req = https.request({ host: 'localhost', port, path: urlPath, method, ca,
      headers: { 'content-type': 'application/json' } }, (res) => {
      let text = '';
      res.setEncoding('utf8');
      res.on('data', (part) => { text += part; });
      res.on('end', () => resolve({ status: res.statusCode, text }));
    });
    req.on('error', reject);
    if (body !== undefined) req.write(JSON.stringify(body));
    req.end();
  });

  const stop = async () => {
    if (devnet.exitCode === null) {
      const exited = new Promise((resolve) => devnet.once('exit', resolve));
      devnet.kill('SIGTERM');
      await exited;
    }
    rmSync(state, { recursive: true, force: true });
  };
  return { port, state, request, stop };
}
