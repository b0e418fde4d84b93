'use strict';
// sign.node in a real Node.js. CTest sets LUMORA_SIGN_NODE to the built add-on and passes the
// server-shared settings it was built with.

const test = require('node:test');
const assert = require('node:assert/strict');
const { settingsFromEnv, rc4, signCanonical, referenceSign } = require('./sign-reference.js');

if (!process.env.LUMORA_SIGN_NODE) {
  throw new Error('LUMORA_SIGN_NODE must name the built sign.node (the test runs through CTest)');
}
const { sign } = require(process.env.LUMORA_SIGN_NODE);
const settings = settingsFromEnv();
const sep = String.fromCharCode(settings.separatorCode);
const KEY = 'classroom-key';

function signText(text, key = KEY) {
  return signCanonical(Buffer.from(text, 'utf8'), key, settings);
}

test('the reference cipher is RC4 when started from the identity', () => {
  const identity = Uint8Array.from({ length: 256 }, (_, k) => k);
  // Published RC4 test vectors.
  const vectors = [
    ['Key', 'Plaintext', 'bbf316e8d940af0ad3'],
    ['Wiki', 'pedia', '1021bf0420'],
    ['Secret', 'Attack at dawn', '45a01f645fc35b383552544b9bf5'],
  ];
  for (const [key, text, cipher] of vectors) {
    assert.equal(rc4(identity, Buffer.from(key), Buffer.from(text)).toString('hex'), cipher, key);
  }
});

test('an object without own properties signs as MD5 of empty input', () => {
  for (const key of ['', KEY, '密钥', 'a\0b']) {
    assert.equal(sign({}, key), 'd41d8cd98f00b204e9800998ecf8427e', JSON.stringify(key));
  }
});

test('pairs are joined in byte order of their names', () => {
  const cases = [
    [{ b: 1, a: 2 }, `a${sep}2b${sep}1`],
    [{ 9: 'x', 10: 'y' }, `10${sep}y9${sep}x`],
    [{ a: 1, B: 2, _: 3 }, `B${sep}2_${sep}3a${sep}1`],
    [{ ab: 1, a: 2 }, `a${sep}2ab${sep}1`],
    [{ é: 1, z: 2, 'a b': 3 }, `a b${sep}3z${sep}2é${sep}1`],
    [{ 名: '值', '': 'empty name' }, `${sep}empty name名${sep}值`],
  ];
  for (const [params, text] of cases) {
    const signature = sign(params, KEY);
    assert.match(signature, /^[0-9a-f]{32}$/);
    assert.equal(signature, signText(text), JSON.stringify(params));
  }
});

test('insertion order does not matter', () => {
  assert.equal(sign({ a: 1, b: 2, c: 3, 10: 4 }, KEY), sign({ c: 3, 10: 4, b: 2, a: 1 }, KEY));
});

test('values are signed as their string conversion', () => {
  const cases = [
    [123, '123'],
    [1.5e21, '1.5e+21'],
    [-0, '0'],
    [true, 'true'],
    [null, 'null'],
    [undefined, 'undefined'],
    [[1, 'two'], '1,two'],
    [{ toString: () => 'custom' }, 'custom'],
    [{}, '[object Object]'],
  ];
  for (const [value, text] of cases) {
    assert.equal(sign({ v: value }, KEY), sign({ v: text }, KEY), String(text));
    assert.equal(sign({ v: value }, KEY), signText(`v${sep}${text}`), String(text));
  }
});

test('only own enumerable string keys are signed', () => {
  const params = Object.create({ inherited: 1 });
  params.own = 2;
  Object.defineProperty(params, 'hidden', { value: 3, enumerable: false });
  params[Symbol('s')] = 4;
  assert.equal(sign(params, KEY), sign({ own: 2 }, KEY));
});

test('params and key are converted like JavaScript does', () => {
  assert.equal(sign('ab', KEY), sign({ 0: 'a', 1: 'b' }, KEY));
  assert.equal(sign({ a: 1 }, 42), sign({ a: 1 }, '42'));
  assert.throws(() => sign(null, KEY), TypeError);
  assert.throws(() => sign({ a: { toString() { throw new RangeError('no text'); } } }, KEY), RangeError);
});

test('values longer than the maximum are cut byte-wise', () => {
  const max = settings.maxValueLength;
  const long = 'x'.repeat(max + 17);
  assert.equal(sign({ a: long }, KEY), sign({ a: long.slice(0, max) }, KEY));
  assert.equal(sign({ a: long }, KEY), signText(`a${sep}${'x'.repeat(max)}`));
  if (max > 0) {
    assert.notEqual(sign({ a: long.slice(0, max) }, KEY), sign({ a: long.slice(0, max - 1) }, KEY));
  }
  // Two-byte characters: an odd maximum splits the last one.
  const wide = 'é'.repeat(max);
  const cut = Buffer.concat([Buffer.from(`a${sep}`), Buffer.from(wide).subarray(0, max)]);
  assert.equal(sign({ a: wide }, KEY), signCanonical(cut, KEY, settings));
  // Names are never cut.
  const longName = 'n'.repeat(max + 5);
  assert.equal(sign({ [longName]: 1 }, KEY), signText(`${longName}${sep}1`));
});

test('fewer than two arguments throw TypeError, more are ignored', () => {
  for (const args of [[], [{ a: 1 }]]) {
    assert.throws(() => sign(...args), { name: 'TypeError', message: 'Wrong number of arguments' });
  }
  assert.equal(sign({ a: 1 }, KEY, 'extra', 7), sign({ a: 1 }, KEY));
});

test('the key ends at its first zero byte; an empty key still signs', () => {
  const params = { a: 1, b: 'two' };
  assert.equal(sign(params, 'ab\0cd'), sign(params, 'ab'));
  assert.equal(sign(params, '\0ab'), sign(params, ''));
  assert.notEqual(sign(params, 'ab'), sign(params, 'abc'));
  assert.equal(sign(params, ''), signText(`a${sep}1b${sep}two`, ''));
  assert.notEqual(sign(params, ''), signText(`a${sep}1b${sep}two`, 'x'));
});

// Deterministic generator, so a failure can be replayed.
function mulberry32(seed) {
  return () => {
    seed = (seed + 0x6d2b79f5) | 0;
    let t = Math.imul(seed ^ (seed >>> 15), 1 | seed);
    t = (t + Math.imul(t ^ (t >>> 7), 61 | t)) ^ t;
    return ((t ^ (t >>> 14)) >>> 0) / 4294967296;
  };
}

test('matches the reference signer on 1000 random parameter sets', () => {
  const random = mulberry32(20261217);
  const pick = (items) => items[Math.floor(random() * items.length)];
  const alphabet = ['a', 'Z', '0', '9', '_', '&', '=', ' ', '\0', 'é', 'ß', '中', '文', '😀', '\ud800', '\u00ff'];
  const text = (maxLength) => {
    let s = '';
    for (let n = Math.floor(random() * maxLength); n > 0; n--) s += pick(alphabet);
    return s;
  };
  const value = () => pick([
    () => text(12),
    () => text(settings.maxValueLength + 40),
    () => Math.floor(random() * 2e6) - 1e6,
    () => random() * 1e3,
    () => random() < 0.5,
  ])();
  for (let round = 0; round < 1000; round++) {
    const params = {};
    for (let n = Math.floor(random() * 12); n > 0; n--) {
      params[pick([() => text(6), () => String(Math.floor(random() * 20))])()] = value();
    }
    const key = text(16);
    assert.equal(sign(params, key), referenceSign(params, key, settings), `round ${round}: ${JSON.stringify([params, key])}`);
  }
});
