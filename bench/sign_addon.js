'use strict';
// Signatures per second of sign.node against the pure-JavaScript reference signer, in one run.
//
//   node bench/sign_addon.js [build/bin/sign.node]
//
// The reference needs the server-shared settings the add-on was built with; the defaults are
// assumed unless LUMORA_SIGN_MAX_VALUE_LENGTH, LUMORA_SIGN_SEPARATOR_CODE and
// LUMORA_SIGN_MODULUS are set.

const path = require('node:path');
const assert = require('node:assert/strict');
const { settingsFromEnv, referenceSign } = require('../addon/test/sign-reference.js');

const addonPath = path.resolve(process.argv[2] || path.join(__dirname, '../build/bin/sign.node'));
const { sign } = require(addonPath);
const settings = settingsFromEnv({
  LUMORA_SIGN_MAX_VALUE_LENGTH: '256',
  LUMORA_SIGN_SEPARATOR_CODE: '0x3d',
  LUMORA_SIGN_MODULUS: '256',
  ...process.env,
});

const params = {
  appId: 'lumora-desktop', classId: 10086543, userId: 'u_20261217_0042', nickname: '小明同学',
  timestamp: 1797465600, nonce: 'f3a9c2e1b7d04455', version: '1.0.0', platform: 'linux',
  action: 'enterClass', lang: 'zh-CN',
};
const key = 'a-key-of-some-thirty-two-bytes!!';

function rate(name, fn) {
  const seconds = 2;
  for (let i = 0; i < 2000; i++) fn(params, key);  // warm-up, lets V8 optimise the reference
  let count = 0;
  const start = process.hrtime.bigint();
  const end = start + BigInt(seconds * 1e9);
  let now = start;
  while (now < end) {
    for (let i = 0; i < 1000; i++) fn(params, key);
    count += 1000;
    now = process.hrtime.bigint();
  }
  const perSecond = count / (Number(now - start) / 1e9);
  console.log(`${name.padEnd(12)} ${Math.round(perSecond).toLocaleString('en')} signatures/s`);
  return perSecond;
}

assert.equal(sign(params, key), referenceSign(params, key, settings), 'add-on and reference disagree');
const addon = rate('sign.node', sign);
const reference = rate('reference', (p, k) => referenceSign(p, k, settings));
console.log(`ratio        ${(addon / reference).toFixed(2)}x (add-on / pure JavaScript, 10 parameters)`);
