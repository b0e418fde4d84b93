'use strict';
// A second, pure-JavaScript signer written from the algorithm's description, used to check
// sign.node and to measure it. Works on Buffers throughout, so byte order, cuts and UTF-8
// follow Node's own encoder rather than the add-on's code.

const crypto = require('node:crypto');

// The values shared with the verifying server, as the build passed them to the test.
function settingsFromEnv(env = process.env) {
  const read = (name) => {
    const text = env[name];
    if (text === undefined) {
      throw new Error(`${name} is not set (the test runs through CTest)`);
    }
    return Number(text);
  };
  return {
    maxValueLength: read('LUMORA_SIGN_MAX_VALUE_LENGTH'),
    separatorCode: read('LUMORA_SIGN_SEPARATOR_CODE'),
    modulus: read('LUMORA_SIGN_MODULUS'),
  };
}

function utf8(value) {
  return Buffer.from(String(value), 'utf8');
}

function keyBytes(key) {
  const bytes = utf8(key);
  const zero = bytes.indexOf(0);
  return zero < 0 ? bytes : bytes.subarray(0, zero);
}

function canonicalText(params, settings) {
  const object = Object(params);
  const pairs = Object.keys(object).map((name) => [
    utf8(name),
    utf8(object[name]).subarray(0, settings.maxValueLength),
  ]);
  pairs.sort((a, b) => Buffer.compare(a[0], b[0]));
  const separator = Buffer.from([settings.separatorCode]);
  return Buffer.concat(pairs.flatMap(([name, value]) => [name, separator, value]));
}

// The cipher's starting state: a ramp from (key byte sum mod M), M entries long, zeros above.
function startState(key, modulus) {
  const sum = key.reduce((total, byte) => total + byte, 0);
  const state = new Uint8Array(256);
  for (let k = 0; k < modulus; k++) {
    state[k] = (sum + k) % modulus;
  }
  return state;
}

// RC4's key schedule and keystream over a given starting state.
function rc4(initialState, key, data) {
  const schedule = key.length > 0 ? key : Buffer.from([0]);
  const s = Uint8Array.from(initialState);
  const swap = (a, b) => { const t = s[a]; s[a] = s[b]; s[b] = t; };
  for (let i = 0, j = 0; i < 256; i++) {
    j = (j + s[i] + schedule[i % schedule.length]) & 255;
    swap(i, j);
  }
  const out = Buffer.alloc(data.length);
  for (let n = 0, i = 0, j = 0; n < data.length; n++) {
    i = (i + 1) & 255;
    j = (j + s[i]) & 255;
    swap(i, j);
    out[n] = data[n] ^ s[(s[i] + s[j]) & 255];
  }
  return out;
}

function signCanonical(text, key, settings) {
  const bytes = keyBytes(key);
  const encrypted = rc4(startState(bytes, settings.modulus), bytes, text);
  return crypto.createHash('md5').update(encrypted).digest('hex');
}

function referenceSign(params, key, settings) {
  return signCanonical(canonicalText(params, settings), key, settings);
}

module.exports = { settingsFromEnv, canonicalText, rc4, signCanonical, referenceSign };
