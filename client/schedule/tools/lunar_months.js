#!/usr/bin/env node
'use strict';
// Checks LunarYearTable.cpp against astronomy by the rules of the Chinese calendar, in China
// Standard Time: every month starts on the day of a new moon, each year on its stored new-year
// day, and when 13 months lie from the month of one winter solstice to the month of the next,
// the first of them without a principal term (the Sun at a multiple of 30 degrees) is the leap month.
//
//   node lunar_months.js LunarYearTable.cpp    exit 1 and list the rows that disagree

const fs = require('node:fs');

const FIRST_YEAR = 1968;
const CST_OFFSET_MS = 8 * 3600 * 1000;
const DAY_MS = 86400 * 1000;

// Days since 1970-01-01 of the China Standard Time calendar day of an instant.
function cstDay(date) {
  return Math.floor((date.getTime() + CST_OFFSET_MS) / DAY_MS);
}

function gregorianDay(year, month, day) {
  return Math.floor(Date.UTC(year, month - 1, day) / DAY_MS);
}

function parseTable(source) {
  const array = (name) => {
    const body = source.match(new RegExp(`${name}\\[[^\\]]*\\] = \\{([^}]*)\\}`))[1];
    return body.replace(/\/\/.*$/gm, '').split(',').map((s) => s.trim()).filter(Boolean).map(Number);
  };
  return { years: array('kLunarYears'), newYears: array('kLunarNewYears') };
}

// The sorted CST days of a repeated astronomical event between two days.
function events(find, firstDay, lastDay) {
  const found = [];
  let from = new Date(firstDay * DAY_MS - CST_OFFSET_MS);
  while (cstDay(from) <= lastDay) {
    const time = find(from);
    found.push({ day: cstDay(time.date), isWinterSolstice: Boolean(time.isWinterSolstice) });
    from = new Date(time.date.getTime() + DAY_MS);
  }
  return found;
}

function principalTermFinder(astronomy) {
  return (from) => {
    const longitude = astronomy.SunPosition(from).elon;
    const next = (Math.floor(longitude / 30) + 1) * 30 % 360;
    const time = astronomy.SearchSunLongitude(next, from, 35);
    time.isWinterSolstice = next === 270;
    return time;
  };
}

// First days of the months that the rule makes leap months.
function leapMonthDays(newMoons, terms) {
  const monthOf = (day) => newMoons.findIndex((start, i) => day >= start && day < newMoons[i + 1]);
  const holdsTerm = (m) => terms.some((t) => t.day >= newMoons[m] && t.day < newMoons[m + 1]);
  const solsticeMonths = terms.filter((t) => t.isWinterSolstice).map((t) => monthOf(t.day));
  const leaps = new Set();
  for (let s = 0; s + 1 < solsticeMonths.length; s++) {
    if (solsticeMonths[s + 1] - solsticeMonths[s] !== 13) {
      continue;
    }
    for (let m = solsticeMonths[s] + 1; m < solsticeMonths[s + 1]; m++) {
      if (!holdsTerm(m)) {
        leaps.add(newMoons[m]);
        break;
      }
    }
  }
  return leaps;
}

function checkYear(index, entry, newYear, newMoons, leapDays) {
  const year = FIRST_YEAR + index;
  const leap = entry >> 16;
  const monthCount = leap ? 13 : 12;
  const firstDay = gregorianDay(year, Math.floor(newYear / 100), newYear % 100);
  const start = newMoons.indexOf(firstDay);
  if (start < 0) {
    return [`${year}: new year ${newYear} is not a new-moon day`];
  }
  const errors = [];
  for (let k = 0; k < monthCount; k++) {
    const length = newMoons[start + k + 1] - newMoons[start + k];
    const stored = (entry >> (monthCount - 1 - k)) & 1 ? 30 : 29;
    if (length !== stored) {
      errors.push(`${year}: month ${k + 1} has ${length} days, the table says ${stored}`);
    }
    if ((leap !== 0 && k === leap) !== leapDays.has(newMoons[start + k])) {
      errors.push(`${year}: month ${k + 1} is ${leap && k === leap ? '' : 'not '}the leap month in the table, the rule says otherwise`);
    }
  }
  return errors;
}

function main(args) {
  let astronomy;
  try {
    astronomy = require('astronomy-engine');
  } catch {
    console.error('lunar_months: astronomy-engine is missing; run scripts/setup (npm ci in client/schedule/tools)');
    return 77;
  }
  const { years, newYears } = parseTable(fs.readFileSync(args[0], 'utf8'));
  // From the winter solstice before the first year to well after the last.
  const firstDay = gregorianDay(FIRST_YEAR - 1, 11, 1);
  const lastDay = gregorianDay(FIRST_YEAR + years.length + 1, 1, 31);
  const newMoons = events((from) => astronomy.SearchMoonPhase(0, from, 40), firstDay, lastDay).map((e) => e.day);
  const leapDays = leapMonthDays(newMoons, events(principalTermFinder(astronomy), firstDay, lastDay));
  const errors = years.flatMap((entry, i) => checkYear(i, entry, newYears[i], newMoons, leapDays));
  for (const e of errors) {
    console.error(`lunar_months: ${e}`);
  }
  console.error(`lunar_months: ${years.length} years checked, ${errors.length} disagreements`);
  return errors.length ? 1 : 0;
}

process.exitCode = main(process.argv.slice(2));
