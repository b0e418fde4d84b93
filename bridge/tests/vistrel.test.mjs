// The bridge as a Node.js program sees it: a plain `net` client on the bridge's local socket.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { spawn } from 'node:child_process';
import fs from 'node:fs';
import net from 'node:net';
import os from 'node:os';
import path from 'node:path';

const binDir = process.env.LUMORA_BIN_DIR;
const DEADLINE_MS = 20000;
let serial = 0;

function request(type, data) {
  return JSON.stringify({ type, data: typeof data === 'string' ? data : JSON.stringify(data) }) + '\f';
}

function response(code) {
  return JSON.stringify({ data: { data: code, type: 'response' }, type: 'data' });
}

// A complete "openClassroom" for a bridge whose SDK reports only SENTINEL_CODE, a code that no
// reply of the bridge's own carries: a reply owed to nothing would arrive ahead of it.
const SENTINEL_CODE = 77;
const sentinel = request('openClassroom', { account: 'ana', schoolId: '1', courseId: '2', lessonId: '3' });

async function until(condition, what) {
  const end = Date.now() + DEADLINE_MS;
  while (!condition()) {
    if (Date.now() > end) throw new Error(`timed out waiting for ${what}`);
    await new Promise((resolve) => setTimeout(resolve, 5));
  }
}

async function startBridge(t, codes) {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'vistrel-node-'));
  const name = `vistrel-node-${process.pid}-${serial++}`;
  const record = path.join(dir, 'calls.jsonl');
  const env = { ...process.env, QT_QPA_PLATFORM: 'offscreen', CLASSINSDK_RECORD_FILE: record };
  if (codes !== undefined) env.CLASSINSDK_RESULT_CODES = codes;
  const child = spawn(path.join(binDir, 'vistrel'), ['-p', name, '-d'], { env, stdio: ['ignore', 'pipe', 'ignore'] });
  let stdout = '';
  child.stdout.on('data', (chunk) => { stdout += chunk; });
  t.after(() => {
    child.kill('SIGKILL');
    fs.rmSync(dir, { recursive: true, force: true });
    fs.rmSync(path.join(os.tmpdir(), name), { force: true });
  });
  return {
    name,
    child,
    stdout: () => stdout,
    records() {
      if (!fs.existsSync(record)) return [];
      const text = fs.readFileSync(record, 'utf8');
      return text.slice(0, text.lastIndexOf('\n') + 1).split('\n').filter(Boolean).map((line) => JSON.parse(line));
    },
  };
}

function openSocket(socketPath) {
  return new Promise((resolve, reject) => {
    const socket = net.connect(socketPath, () => resolve(socket));
    socket.once('error', reject);
  });
}

// Connects (retrying until the bridge listens) and collects form-feed terminated messages.
async function connect(bridge) {
  const socketPath = path.join(os.tmpdir(), bridge.name);
  const end = Date.now() + DEADLINE_MS;
  let socket;
  while (!socket) {
    try {
      socket = await openSocket(socketPath);
    } catch (error) {
      if (Date.now() > end) throw error;
      await new Promise((resolve) => setTimeout(resolve, 20));
    }
  }
  let buffered = '';
  const messages = [];
  socket.on('data', (chunk) => {
    buffered += chunk.toString('utf8');
    const pieces = buffered.split('\f');
    buffered = pieces.pop();
    messages.push(...pieces);
  });
  socket.next = async () => {
    await until(() => messages.length > 0, 'a message from the bridge');
    return messages.shift();
  };
  return socket;
}

test('opens a classroom and relays each result code; an absent "type" becomes 2', async (t) => {
  const bridge = await startBridge(t, '0,9,-4');
  const client = await connect(bridge);
  client.write(request('openClassroom', { account: 'ana', schoolId: '11', courseId: '22', lessonId: '33' }));
  for (const code of [0, 9, -4]) assert.equal(await client.next(), response(code));
  assert.deepEqual(bridge.records(), [
    { call: 'openClassroom', account: 'ana', schoolId: 11, courseId: 22, lessonId: 33, type: 2 },
  ]);
  client.destroy();
});

test('answers -1 for a numeric "schoolId" and keeps config values between partial updates', async (t) => {
  const bridge = await startBridge(t);
  const client = await connect(bridge);
  client.write(
    request('openClassroom', { account: 'ana', schoolId: 11, courseId: '22', lessonId: '33' }) +
      request('config', { isRecordDesktop: true }) +
      request('config', {}) +
      JSON.stringify({ type: 'config', data: { langue: 5 } }) + '\f',
  );
  assert.equal(await client.next(), response(-1));
  await until(() => bridge.records().length === 3, 'three setting calls');
  const expected = {
    call: 'setting', langue: 0, cameraMode: 0, videoMode: 0, socketType: 1,
    isAdaptDpi: true, isRecordSystemSound: false, isRecordDesktop: true, defaultSaveFilesPath: '',
  };
  assert.deepEqual(bridge.records(), [expected, expected, expected]);
  client.destroy();
});

test('drops bad input without a reply and keeps serving', async (t) => {
  const bridge = await startBridge(t, String(SENTINEL_CODE));
  const leaving = await connect(bridge);
  leaving.write('{"type":"config","data":"{\\"langue\\":');  // never finished
  leaving.destroy();

  const client = await connect(bridge);
  client.write('8}"}\f');
  for (const bad of ['{', '[1,2]', '"text"', '{"type":"config"}', '{"data":"{}"}', '{"type":"Config","data":"{}"}',
                     '{"type":"OPENCLASSROOM","data":"{}"}', '{"type":"closeClassroom","data":"{}"}']) {
    client.write(bad + '\f');
  }
  client.write(Buffer.alloc((1 << 20) + 16, 0x47));
  client.write('\f' + request('openClassroom', 'not json') + sentinel);
  assert.equal(await client.next(), response(SENTINEL_CODE));
  await until(() => bridge.stdout().includes(`response: ${SENTINEL_CODE}\n`), 'the sentinel on standard output');
  assert.match(bridge.stdout(), /message longer than 1 MiB dropped\n/);
  assert.match(bridge.stdout(), /parameter format error\n/);
  assert.deepEqual(bridge.records().map((r) => r.call), ['openClassroom']);
  client.destroy();
});

test('serves a client after 200 connect and disconnect cycles', async (t) => {
  const bridge = await startBridge(t, String(SENTINEL_CODE));
  for (let i = 0; i < 200; i++) {
    const client = await connect(bridge);
    if (i % 2) client.write('{"type":"config",');
    await new Promise((resolve) => client.end(resolve));
    client.destroy();
  }
  const client = await connect(bridge);
  client.write(sentinel);
  assert.equal(await client.next(), response(SENTINEL_CODE));
  assert.equal(bridge.child.exitCode, null);
  assert.deepEqual(bridge.records().map((r) => r.call), ['openClassroom']);
  client.destroy();
});
