'use strict';
// An independent client against the zone simulator.
//   node check.js queries HOST PORT API_USER API_PASSWORD HOTSPOT_USER
//     logs in with node-routeros, runs the four print commands and an unknown one,
//     and prints what came back as one JSON line.
//   node check.js md5 FILE
//     checks the login page's hexMD5 (in FILE) against Node's own MD5.
const crypto = require('crypto');
const fs = require('fs');

async function queries(host, port, user, password, hotspotUser) {
    const { RouterOSAPI } = require('node-routeros');
    const api = new RouterOSAPI({ host, port: Number(port), user, password, timeout: 5 });
    try {
        await api.connect();
    } catch (error) {
        return { login: 'refused', errno: error.errno || null, message: error.message };
    }
    const result = { login: 'ok' };
    result.active = await api.write('/ip/hotspot/active/print', [
        '=.proplist=user,address,mac-address,login-by,uptime,session-time-left,idle-time,bytes-in,bytes-out',
        '?user=' + hotspotUser,
    ]);
    result.user = await api.write('/ip/hotspot/user/print', [
        '=.proplist=name,profile,comment,limit-uptime,limit-bytes-total',
        '?name=' + hotspotUser,
    ]);
    const profile = result.user.length ? result.user[0].profile : 'default';
    result.profile = await api.write('/ip/hotspot/user/profile/print', [
        '=.proplist=name,rate-limit',
        '?name=' + profile,
    ]);
    result.identity = await api.write('/system/identity/print');
    try {
        await api.write('/ip/hotspot/nothing/print');
        result.trap = null;
    } catch (error) {
        result.trap = error.message;
    }
    await api.close();
    return result;
}

function md5(file) {
    const hexMD5 = new Function(fs.readFileSync(file, 'utf8') + '\nreturn hexMD5;')();
    const failures = [];
    for (let length = 0; length <= 130; length++) {
        const bytes = crypto.randomBytes(length);
        const text = Array.from(bytes, (byte) => String.fromCharCode(byte)).join('');
        const expected = crypto.createHash('md5').update(bytes).digest('hex');
        if (hexMD5(text) !== expected) failures.push(length);
    }
    return { md5: failures.length ? 'mismatch' : 'ok', failures };
}

async function main() {
    const [mode, ...args] = process.argv.slice(2);
    const result = mode === 'md5' ? md5(args[0]) : await queries(...args);
    process.stdout.write(JSON.stringify(result) + '\n');
}

main().catch((error) => {
    process.stderr.write('check.js failed: ' + ((error && error.message) || error) + '\n');
    process.exit(1);
});
