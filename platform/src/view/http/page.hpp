// The alarm page the listener serves at "/": polls "GetUpdateCount" of a registry (query
// "registry", default "Line1") once a second, reloads "GetAlarmList" when the count
// changes and shows one row per alarm: its state code "sta" in words (1 "active,
// unacknowledged", 2 "active, acknowledged", 3 "inactive, unacknowledged", 0 "inactive,
// acknowledged"), its category, and an acknowledge button ("SetAcknowledge" with the
// row's "ins") only on a row that waits for an acknowledgement (1 and 3). Once the rows
// of a load are in place the table carries data-loaded="1", which a screenshot or a
// check waits for. Below it the alarm history of a registry (query "history", default
// the same registry): its newest 50 entries from "GetAlarmHistory", reloaded when that
// registry's "GetUpdateCount" changes, each change as "old -> new" state; the section
// stays hidden while the registry has no history view. Every text of an answer goes into
// the page as text, never as markup.
#pragma once

namespace zr::view {

inline constexpr const char kAlarmPage[] = R"PAGE(<!DOCTYPE html>
<html lang="en"><head><meta charset="utf-8"><title>Alarms</title>
<style>
body{font-family:sans-serif;margin:1em}table{border-collapse:collapse}
td,th{border:1px solid #999;padding:2px 8px;text-align:left}#state{color:#555}
</style></head>
<body><h1>Alarms of <span id="reg"></span></h1><p id="state"></p>
<table id="list"><thead><tr><th>Name</th><th>Code</th><th>Severity</th><th>State</th><th>Message</th>
<th>Category</th><th>Time</th><th></th></tr></thead><tbody id="rows"></tbody></table>
<section id="history" hidden><h2>History of <span id="hreg"></span></h2>
<table><thead><tr><th>Time</th><th>Name</th><th>Code</th><th>Severity</th><th>Change</th><th>Message</th>
</tr></thead><tbody id="hrows"></tbody></table></section>
<script>
"use strict";
const params = new URLSearchParams(location.search);
const reg = params.get("registry") || "Line1";
const hreg = params.get("history") || reg;
const base = "/view/" + encodeURIComponent(reg) + "/";
const hbase = "/view/" + encodeURIComponent(hreg) + "/";
const stateNames = { 1: "Active", 2: "Inactive", 3: "Acknowledged", 4: "Unacknowledged" };
// The list's state code: the active and the acknowledged bit of the alarm.
const listStates = { 1: "active, unacknowledged", 2: "active, acknowledged", 3: "inactive, unacknowledged",
                     0: "inactive, acknowledged" };
function waitsForAcknowledge(sta) { return sta === 1 || sta === 3; }
document.getElementById("reg").textContent = reg;
document.getElementById("hreg").textContent = hreg;
let last = null, hlast = null;
function cell(tr, v) { const td = document.createElement("td"); td.textContent = v === undefined ? "" : String(v); tr.appendChild(td); }
function state(t) { document.getElementById("state").textContent = t; }
async function load() {
  const r = await fetch(base + "GetAlarmList");
  const j = await r.json();
  const list = Array.isArray(j.data) && Array.isArray(j.data[0]) ? j.data[0] : [];
  const body = document.getElementById("rows");
  body.replaceChildren();
  for (const a of list) {
    const tr = document.createElement("tr");
    tr.dataset.ins = String(a.ins);
    const sta = Number(a.sta);
    tr.dataset.sta = String(sta);
    for (const v of [a.nam, a.cod, a.sev, listStates[sta] ?? String(a.sta), a.mes, a.cat, a.tim]) cell(tr, v);
    const td = document.createElement("td");
    tr.appendChild(td);
    body.appendChild(tr);
    if (!waitsForAcknowledge(sta)) continue;
    const b = document.createElement("button");
    b.textContent = "Acknowledge";
    b.addEventListener("click", async () => {
      const res = await fetch(base + "SetAcknowledge", { method: "POST",
        headers: { "Content-Type": "application/json" },
        body: JSON.stringify({ ins: a.ins }) });
      const s = await res.json();
      state("acknowledge: status " + s.status);
      last = null;
      poll();
    });
    td.appendChild(b);
  }
  document.getElementById("list").dataset.loaded = "1";
}
async function poll() {
  try {
    const r = await fetch(base + "GetUpdateCount");
    if (!r.ok) { state("no view for this registry"); return; }
    const j = await r.json();
    const n = JSON.stringify(j.data);
    if (n !== last) { last = n; await load(); }
  } catch (e) { state("server not reachable"); }
}
function stateName(n) { return stateNames[n] || String(n); }
async function loadHistory() {
  const r = await fetch(hbase + "GetAlarmHistory?FromRecordIndex=4294967295&ToRecordIndex=0");
  const section = document.getElementById("history");
  if (!r.ok) { section.hidden = true; return; }
  const j = await r.json();
  const list = Array.isArray(j.data) && Array.isArray(j.data[0]) ? j.data[0].slice(0, 50) : [];
  const body = document.getElementById("hrows");
  body.replaceChildren();
  for (const e of list) {
    const tr = document.createElement("tr");
    tr.dataset.record = String(e.RecordIndex);
    for (const v of [e.tim, e.sco ? e.sco + "." + e.nam : e.nam, e.cod, e.sev,
                     stateName(e.sto) + " -> " + stateName(e.stn), e.mes]) cell(tr, v);
    body.appendChild(tr);
  }
  section.hidden = false;
}
async function pollHistory() {
  try {
    const r = await fetch(hbase + "GetUpdateCount");
    if (!r.ok) { document.getElementById("history").hidden = true; return; }
    const n = JSON.stringify((await r.json()).data);
    if (n !== hlast) { hlast = n; await loadHistory(); }
  } catch (e) { document.getElementById("history").hidden = true; }
}
poll();
pollHistory();
setInterval(() => { poll(); pollHistory(); }, 1000);
</script></body></html>
)PAGE";

}  // namespace zr::view
