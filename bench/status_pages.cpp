/*
 * Builds HTML status pages for benchmarks from constant fragments: a head, a card of figures and a
 * closing tail. The typical page is those three joined; the large ones put bulk rows before the
 * figures, or repeat a label row, and then go through one padding step that fixes their length at
 * 1 MiB. Sizes count bytes, not characters, so accented letters in the UTF-8 text weigh more than
 * one. Each call builds its page anew and shares only the constants.
 */
#include "status_pages.h"

namespace {

constexpr qsizetype kMiB = 1024 * 1024;

const QByteArray kHead = R"html(<!DOCTYPE html>
<html lang="fr">
<head>
<meta charset="utf-8">
<meta http-equiv="refresh" content="60">
<meta name="viewport" content="width=device-width, initial-scale=1">
<title>Wifi zone - statut</title>
<style>
body { font-family: sans-serif; background: #f4f6f8; color: #1d2733; margin: 0; }
.card { max-width: 420px; margin: 24px auto; background: #fff; border-radius: 12px;
        box-shadow: 0 2px 8px rgba(0, 0, 0, .12); padding: 16px 20px; }
table { width: 100%; border-collapse: collapse; }
td { padding: 6px 4px; border-bottom: 1px solid #e3e7eb; }
td.label { color: #5b6875; width: 45%; }
.button { display: block; text-align: center; background: #0b6bcb; color: #fff;
          border-radius: 8px; padding: 10px; text-decoration: none; margin-top: 16px; }
</style>
<script>
function openLogout() {
    if (window.name != 'hotspot_status') return true;
    open('/logout', 'hotspot_logout', 'toolbar=0,location=0,width=290,height=250');
    window.close();
    return false;
}
</script>
</head>
<body>
)html";

const QByteArray kFigures = R"html(<div class="card">
<h2>Bienvenue, vous êtes connecté</h2>
<table>
<tr><td class="label">Utilisateur</td><td>K7Q2-9XPM</td></tr>
<tr><td class="label">Adresse IP</td><td>10.5.50.37</td></tr>
<tr><td class="label">Adresse MAC</td><td>3C:A0:67:1B:9E:42</td></tr>
<tr><td class="label">Reçu / émis</td><td>148.3 MiB / 12.7 MiB</td></tr>
<tr><td class="label">Connecté depuis</td><td id="upt1">1h24m37s</td></tr>
<tr><td class="label">Temps restant</td><td id="stl">2h35m23s</td></tr>
<tr><td class="label">Rafraîchissement</td><td>1m</td></tr>
</table>
<form action="/logout" name="logout" onsubmit="return openLogout()">
<input type="submit" class="button" value="Se déconnecter">
</form>
<p>Pour acheter un nouveau ticket, adressez-vous à l'accueil.</p>
</div>
)html";

const QByteArray kLooseFigures = R"html(<div class="card">
<p>Connecté depuis 1h 24m 37s, il reste 2h 35m 23s.</p>
<p>Reçu / émis : 148.3 MiB / 12.7 MiB</p>
<p>Utilisateur : K7Q2-9XPM</p>
</div>
)html";

const QByteArray kTail = "</body>\n</html>\n";

// Rows of a tariff table: numbers, but no duration, no "number / number", no label.
QByteArray tariffRows(qsizetype size) {
    QByteArray rows;
    rows.reserve(size);
    // The size is checked before each row, so the result can exceed it by part of one row. The
    // price cycles every 31 rows and the hours every 97: row 97 pairs 1 hour with 2500 where row 0
    // had 500.
    for (int i = 0; rows.size() < size; ++i)
        rows += "<tr><td class=\"label\">Forfait " + QByteArray::number(i % 97 + 1) +
                " heures</td><td>" + QByteArray::number(500 * (i % 31 + 1)) +
                " Ar</td><td class=\"note\">valable sur tous les points d'accès</td></tr>\n";
    return rows;
}

// Pads the page with a filler comment before its tail so it is exactly 1 MiB long.
QByteArray exactMiB(QByteArray page) {
    const qsizetype room = kMiB - page.size() - kTail.size() - 9; // "<!--" "-->\n" and ' '
    page += "<!-- " + QByteArray(std::max<qsizetype>(room, 0), '.') + "-->\n";
    // With room left, this cut removes nothing. A page that is already too long gets an empty
    // filler and loses its end here, tail included.
    return (page + kTail).left(kMiB);
}

QByteArray afterTable(const QByteArray& figures) {
    // The 4096 spare bytes take the table's own tags, the filler's markers and the last row's
    // overshoot, so the figures are not cut off.
    const qsizetype tableSize = kMiB - kHead.size() - figures.size() - kTail.size() - 4096;
    return exactMiB(kHead + "<table class=\"tariffs\">\n" + tariffRows(tableSize) + "</table>\n" +
                    figures);
}

} // namespace

QByteArray StatusPages::typical() {
    return kHead + kFigures + kTail;
}

QByteArray StatusPages::figuresAtTheEnd() {
    return afterTable(kFigures);
}

QByteArray StatusPages::withoutIds() {
    return afterTable(kLooseFigures);
}

QByteArray StatusPages::repeatedLabel() {
    QByteArray page = kHead + "<table>\n";
    const QByteArray row = "<tr><td>Utilisateur :</td><td><span>-</span></td></tr>\n";
    // Stopping 8192 bytes short leaves space for the closing tags and the filler.
    while (page.size() + row.size() < kMiB - 8192)
        page += row;
    return exactMiB(page + "</table>\n");
}

// The piece must not be empty, as its size is the divisor. The extra copy makes up for the rounded
// division: 3 bytes repeat 349526 times, giving 1048578, cut to 1048576, so the last copy may be
// partial.
QByteArray StatusPages::repeated(const QByteArray& piece) {
    return piece.repeated(kMiB / piece.size() + 1).left(kMiB);
}
