// The alarm page the listener serves at "/": polls "GetUpdateCount" of a registry (query
// "registry", default "Line1") once a second, reloads "GetAlarmList" when the count
// changes and shows one row per alarm with an acknowledge button ("SetAcknowledge" with
// the row's "ins"). Every text of an answer goes into the page as text, never as markup.
#pragma once

namespace zr::view {

inline constexpr const char kAlarmPage[] = R"PAGE(<!DOCTYPE html>
<html lang="en"><head><meta charset="utf-8"><title>Alarms</title>
<style>
body{font-family:sans-serif;margin:1em}table{border-collapse:collapse}
td,th{border:1px solid #999;padding:2px 8px;text-align:left}#state{color:#555}
</style></head>
<body><h1>Alarms of <span id="reg"></span></h1><p id="state"></p>
<table><thead><tr><th>Name</th><th>Code</th><th>Severity</th><th>State</th><th>Message</th>
<th>Category</th><th>Time</th><th></th></tr></thead><tbody id="rows"></tbody></table>
<script>
"use strict";
const reg = new URLSearchParams(location.search).get("registry") || "Line1";
const base = "/view/" + encodeURIComponent(reg) + "/";
document.getElementById("reg").textContent = reg;
let last = null;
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
    for (const k of ["nam", "cod", "sev", "sta", "mes", "cat", "tim"]) cell(tr, a[k]);
    const td = document.createElement("td");
    const b = document.createElement("button");
    b.textContent = "Acknowledge";
    b.addEventListener("click", async () => {
      const res = await fetch(base + "SetAcknowledge", { method: "POST",
        headers: { "Content-Type": "application/x-www-form-urlencoded" },
        body: "ins=" + encodeURIComponent(String(a.ins)) });
      const s = await res.json();
      state("acknowledge: status " + s.status);
      last = null;
      poll();
    });
    td.appendChild(b);
    tr.appendChild(td);
    body.appendChild(tr);
  }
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
poll();
setInterval(poll, 1000);
</script></body></html>
)PAGE";

}  // namespace zr::view
