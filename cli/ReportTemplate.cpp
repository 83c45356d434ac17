/*
 * Supplies the HTML of the report as two mustache texts, one for the page and one for a single
 * species' article. The articles have to be rendered first, because the page takes their finished
 * markup as one value. The two texts depend on each other by name: the page's styles and script
 * find the articles by the class species and the attributes data-name and data-types, and its
 * summary links point at their species-{{id}} anchors, so a rename in one must be made in the
 * other. Both functions return views of string literals, which stay valid for the whole run.
 */
#include "cli/ReportTemplate.h"

namespace vendrel::cli {

// The species value has triple braces because it is markup already; escaping it again would show
// tags as text. hasLargest wraps the table so that its caption and heading row appear once, and
// only with rows to follow. The [hidden] rule needs its !important: .species sets display:flex,
// which would otherwise keep filtered cards visible. The filter box starts hidden and the script
// reveals it, so a browser without scripts shows every card and no dead input. An empty filter
// matches every card; otherwise any part of the name or types matches, in either case. The raw
// string ends at its html delimiter, which the markup must not contain.
std::string_view reportTemplate() {
  // The page asks for nothing outside itself: the policy refuses every fetch but data: images.
  return R"html(<!DOCTYPE html>
<html lang="en">
<head>
<meta charset="utf-8">
<meta http-equiv="Content-Security-Policy" content="default-src 'none'; img-src data:; style-src 'unsafe-inline'; script-src 'unsafe-inline'">
<meta name="viewport" content="width=device-width, initial-scale=1">
<title>{{title}}</title>
<style>
body{margin:0;background:#f3f1ea;color:#1f2328;font:14px/1.4 "DejaVu Sans","Liberation Sans",Verdana,sans-serif}
header{background:#27476e;color:#fff;padding:14px 24px}
header h1{margin:0;font-size:22px}
header p{margin:4px 0 0;opacity:.85}
main{max-width:980px;margin:0 auto;padding:12px 16px 32px}
#summary{background:#fff;border:1px solid #d8d4c8;border-radius:8px;padding:10px 16px;margin:12px 0}
#summary h2{margin:0 0 6px;font-size:17px}
table.largest{border-collapse:collapse}
table.largest caption{text-align:left;font-weight:bold;padding:4px 0}
table.largest th,table.largest td{padding:2px 10px 2px 0;text-align:left}
.up{color:#17803d}.down{color:#b3261e}
.note{color:#6b5e2e;background:#fff8dc;border:1px solid #e8d890;border-radius:6px;padding:6px 10px}
#filterbox{margin:12px 0}
#filter{font:inherit;padding:4px 8px;width:260px}
[hidden]{display:none!important}
.species{display:flex;gap:16px;background:#fff;border:1px solid #d8d4c8;border-radius:8px;padding:12px 16px;margin:10px 0}
.picture{flex:0 0 128px;height:128px;background:#e9eef5;border-radius:6px;display:flex;align-items:center;justify-content:center}
.picture img{width:128px;height:128px;image-rendering:pixelated}
.nopic{color:#888;font-size:12px}
.body{flex:1;min-width:0}
.body h2{margin:0 0 6px;font-size:18px}
.dex{color:#6a737d;font-weight:normal;font-size:14px}
table.stats{border-collapse:collapse;width:100%;max-width:520px}
table.stats th{text-align:left;font-weight:normal;width:96px;padding:1px 0}
table.stats td.value{width:90px;text-align:right;white-space:nowrap}
td.bar{position:relative;height:14px}
td.bar div{position:absolute;left:0;height:6px;border-radius:3px}
td.bar .old{top:1px;background:#b9c0c8}
td.bar .new{top:8px;background:#3b82c4}
tr.changed td.bar .new{background:#e0832a}
tr.total th,tr.total td{border-top:1px solid #d8d4c8;font-weight:bold}
.from{color:#6a737d;text-decoration:line-through}
.changed .to{font-weight:bold}
table.fields{border-collapse:collapse;margin-top:6px}
table.fields th{text-align:left;font-weight:normal;color:#555;padding:1px 12px 1px 0;vertical-align:top}
ul.learnset{margin:4px 0;padding-left:18px}
li.added{color:#17803d}li.removed{color:#b3261e}li.moved{color:#8a5a00}
h3{font-size:14px;margin:8px 0 2px}
</style>
</head>
<body>
<header>
<h1>{{title}}</h1>
<p>{{romName}}{{#comparing}} against {{againstName}}{{/comparing}} &middot; {{gameTitle}}</p>
</header>
<main>
{{#comparing}}
<section id="summary">
<h2>Summary</h2>
<p><strong id="changed-count">{{changedCount}}</strong> of {{speciesRead}} species changed.</p>
{{#hasLargest}}
<table class="largest">
<caption>Largest stat changes</caption>
<tr><th>Species</th><th>Stat</th><th>Old</th><th>New</th><th>Change</th></tr>
{{#largest}}
<tr><td><a href="#species-{{id}}">{{name}}</a></td><td>{{caption}}</td><td>{{from}}</td><td>{{to}}</td><td class="{{direction}}">{{delta}}</td></tr>
{{/largest}}
</table>
{{/hasLargest}}
</section>
{{/comparing}}
{{#notes}}
<p class="note">{{text}}</p>
{{/notes}}
<div id="filterbox" hidden><label>Filter by name or type <input id="filter" type="search" autocomplete="off"></label> <span id="shown"></span></div>
<div id="list">
{{{species}}}</div>
</main>
<script>
(function () {
  var box = document.getElementById('filterbox'), input = document.getElementById('filter');
  var cards = document.querySelectorAll('.species'), shown = document.getElementById('shown');
  function apply() {
    var wanted = input.value.trim().toLowerCase(), count = 0;
    cards.forEach(function (card) {
      var match = wanted === '' || card.dataset.name.toLowerCase().indexOf(wanted) >= 0 ||
        card.dataset.types.toLowerCase().indexOf(wanted) >= 0;
      card.hidden = !match;
      if (match) count++;
    });
    shown.textContent = count + ' of ' + cards.length + ' shown';
  }
  box.hidden = false;
  input.addEventListener('input', apply);
  apply();
})();
</script>
</body>
</html>
)html";
}

// Mustache looks up a name the current item lacks in the enclosing ones. That gives the picture's
// alt text its name, but it also means each stat, row and move list must set its own changed, or
// it could take an outer value. A learnset entry needs exactly one of added, removed, moved and
// whole: none leaves an empty bullet, two print the move twice. A move going from 7 to 9 prints
// both levels, a removed one only fromLevel. The last flag keeps a comma from trailing the final
// move. The page's styles enlarge the 64-pixel picture to 128.
std::string_view speciesTemplate() {
  return R"html(<article class="species" id="species-{{id}}" data-name="{{name}}" data-types="{{types}}">
<div class="picture">{{#hasPicture}}<img src="{{picture}}" width="64" height="64" alt="{{name}}">{{/hasPicture}}{{^hasPicture}}<span class="nopic">no picture</span>{{/hasPicture}}</div>
<div class="body">
<h2><span class="name">{{name}}</span> <span class="dex">{{dex}}</span></h2>
<table class="stats">
{{#stats}}
<tr data-field="stat-{{key}}"{{#changed}} class="changed"{{/changed}}><th>{{caption}}</th><td class="bar"><div class="old" style="width:{{fromWidth}}%"></div><div class="new" style="width:{{toWidth}}%"></div></td><td class="value">{{#changed}}<span class="from">{{from}}</span> &rarr; {{/changed}}<span class="to">{{to}}</span></td></tr>
{{/stats}}
<tr class="total"><th>Total</th><td></td><td class="value">{{#totalChanged}}<span class="from">{{totalFrom}}</span> &rarr; {{/totalChanged}}<span class="to">{{totalTo}}</span></td></tr>
</table>
{{#hasRows}}
<table class="fields">
{{#rows}}
<tr data-field="{{key}}"{{#changed}} class="changed"{{/changed}}><th>{{caption}}</th><td>{{#changed}}<span class="from">{{from}}</span> &rarr; {{/changed}}<span class="to">{{to}}</span></td></tr>
{{/rows}}
</table>
{{/hasRows}}
{{#hasEvolutions}}
<h3>Evolutions</h3>
<table class="fields">
{{#evolutions}}
<tr data-field="{{key}}"{{#changed}} class="changed"{{/changed}}><th>{{caption}}</th><td>{{#changed}}<span class="from">{{from}}</span> &rarr; {{/changed}}<span class="to">{{to}}</span></td></tr>
{{/evolutions}}
</table>
{{/hasEvolutions}}
{{#hasLearnset}}
<div data-field="learnset"{{#changed}} class="changed"{{/changed}}>
<h3>Level-up moves</h3>
<ul class="learnset">
{{#learnset}}
<li class="{{change}}">{{#added}}+ Lv {{toLevel}} {{move}}{{/added}}{{#removed}}&minus; Lv {{fromLevel}} {{move}}{{/removed}}{{#moved}}{{move}}: Lv {{fromLevel}} &rarr; Lv {{toLevel}}{{/moved}}{{#whole}}Lv {{toLevel}} {{move}}{{/whole}}</li>
{{/learnset}}
</ul>
</div>
{{/hasLearnset}}
{{#moveLists}}
<div data-field="{{key}}"{{#changed}} class="changed"{{/changed}}>
<h3>{{title}}</h3>
{{#hasGained}}<p class="gained">Gained: {{#gained}}<span class="move">{{text}}</span>{{^last}}, {{/last}}{{/gained}}</p>{{/hasGained}}
{{#hasLost}}<p class="lost">Lost: {{#lost}}<span class="move">{{text}}</span>{{^last}}, {{/last}}{{/lost}}</p>{{/hasLost}}
{{#hasAll}}<p class="all">{{#all}}<span class="move">{{text}}</span>{{^last}}, {{/last}}{{/all}}</p>{{/hasAll}}
</div>
{{/moveLists}}
</div>
</article>
)html";
}

} // namespace vendrel::cli
