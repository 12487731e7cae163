// The bridge explorer: calls the shell's commands with editable arguments, listens to events,
// builds native menus and shows what comes back. Plain script, no build step.
"use strict";

const bridge = window.__SHELL_INTERNALS__;
const $ = (selector) => document.querySelector(selector);

// The shell's own events the explorer listens for at start.
const EXPLORER_SHELL_EVENTS = [
  "shell://resize",
  "shell://move",
  "shell://focus",
  "shell://blur",
  "shell://theme-changed",
  "shell://scale-change",
  "shell://drag-enter",
  "shell://drag-over",
  "shell://drag-drop",
  "shell://drag-leave",
  "shell://close-requested",
];

// Values later commands refer to by placeholder (see commands.js).
const remembered = new Map();
const MENU_KINDS = ["Menu", "Submenu", "MenuItem", "Check", "Icon", "Predefined"];

function describe(value) {
  if (value instanceof ArrayBuffer) {
    const bytes = Array.from(new Uint8Array(value));
    return `bytes (${bytes.length}): [${bytes.join(", ")}]`;
  }
  if (value === undefined) return "undefined";
  return JSON.stringify(value);
}

function show(element, state, text) {
  element.dataset.state = state;
  element.textContent = text;
}

function appendLog(list, text, data) {
  const entry = document.createElement("li");
  entry.textContent = text;
  Object.assign(entry.dataset, data);
  list.append(entry);
  list.scrollTop = list.scrollHeight;
}

function logEvent(envelope) {
  appendLog($("#event-log"), `${envelope.event} ${describe(envelope.payload)} (listener ${envelope.id})`, {
    event: envelope.event,
    payload: JSON.stringify(envelope.payload),
  });
}

// A page channel: the shell pushes {message, index} objects and a final {end, index}.
function makeChannel(label) {
  const id = bridge.transformCallback((packet) => {
    const text = packet.end ? `end after ${packet.index} messages` : `#${packet.index} ${describe(packet.message)}`;
    const data = { channel: label, index: String(packet.index) };
    if (packet.end) data.end = "true";
    else data.message = typeof packet.message === "string" ? packet.message : describe(packet.message);
    appendLog($("#channel-log"), `${label}: ${text}`, data);
  });
  return `__CHANNEL__:${id}`;
}

function fillPlaceholders(value, key) {
  if (Array.isArray(value)) return value.map((member) => fillPlaceholders(member, key));
  if (value && typeof value === "object") {
    return Object.fromEntries(Object.entries(value).map(([name, member]) => [name, fillPlaceholders(member, key)]));
  }
  if (typeof value !== "string" || !value.startsWith("$")) return value;
  if (value === "$callback") return bridge.transformCallback(logEvent);
  if (value === "$channel") return makeChannel(key);
  if (!remembered.has(value)) throw new Error(`nothing to fill in for ${value} yet: run a command that makes one first`);
  return remembered.get(value);
}

function rememberMenuObject(rid, kind) {
  if (MENU_KINDS.includes(kind)) remembered.set(`$${kind}`, rid);
}

function remember(key, args, result) {
  if (key === "plugin:image|new") remembered.set("$image", result);
  if (key === "plugin:event|listen") remembered.set("$listener", result);
  if (key === "plugin:menu|new" && Array.isArray(result)) rememberMenuObject(result[0], args.kind);
  if (key === "plugin:menu|create_default" && Array.isArray(result)) rememberMenuObject(result[0], "Menu");
  const triples = key === "plugin:menu|items" ? result : [result];
  if (["plugin:menu|items", "plugin:menu|get", "plugin:menu|remove_at"].includes(key) && Array.isArray(triples)) {
    for (const triple of triples) if (Array.isArray(triple)) rememberMenuObject(triple[0], triple[2]);
  }
}

async function invoke(key, args) {
  const result = await bridge.invoke(key, args);
  remember(key, args, result);
  return result;
}

// Runs one command from its argument text and shows the answer or the error text as it came.
async function runCommand(key, argumentText, output) {
  let args;
  try {
    args = fillPlaceholders(JSON.parse(argumentText || "{}"), key);
  } catch (problem) {
    show(output, "error", `not sent: ${problem.message}`);
    return;
  }
  show(output, "pending", "…");
  try {
    show(output, "ok", describe(await invoke(key, args)));
  } catch (error) {
    show(output, "error", typeof error === "string" ? error : describe(error));
  }
}

function commandRow(key, args) {
  const row = document.createElement("div");
  row.className = "command";
  row.dataset.key = key;
  const name = document.createElement("code");
  name.textContent = key;
  const editor = document.createElement("textarea");
  editor.spellcheck = false;
  editor.value = JSON.stringify(args);
  const button = document.createElement("button");
  button.textContent = "Invoke";
  const output = document.createElement("pre");
  output.className = "answer";
  button.addEventListener("click", () => runCommand(key, editor.value, output));
  row.run = () => runCommand(key, editor.value, output);
  row.append(name, editor, button, output);
  return row;
}

function buildCommandList() {
  const groups = $("#command-groups");
  for (const [plugin, commands] of Object.entries(EXPLORER_COMMANDS)) {
    const group = document.createElement("details");
    group.dataset.plugin = plugin;
    const title = document.createElement("summary");
    title.textContent = `plugin:${plugin}| (${Object.keys(commands).length})`;
    group.append(title);
    for (const [command, args] of Object.entries(commands)) group.append(commandRow(`plugin:${plugin}|${command}`, args));
    groups.append(group);
  }
  $("#custom-invoke").addEventListener("click", () =>
    runCommand($("#custom-key").value.trim(), $("#custom-args").value, $("#custom-answer"))
  );
  $("#run-all").addEventListener("click", async () => {
    for (const group of groups.querySelectorAll("details")) group.open = true;
    for (const row of groups.querySelectorAll(".command")) await row.run();
  });
}

function listen(event, target) {
  return invoke("plugin:event|listen", { event, target, handler: bridge.transformCallback(logEvent) });
}

function setUpEvents() {
  const name = () => $("#emit-name").value;
  const payload = () => JSON.parse($("#emit-payload").value || "null");
  const report = (promise) =>
    promise.catch((error) => appendLog($("#event-log"), `failed: ${describe(error)}`, { error: String(error) }));
  $("#emit").addEventListener("click", () =>
    report(invoke("plugin:event|emit", { event: name(), payload: payload() }))
  );
  $("#emit-to").addEventListener("click", () =>
    report(invoke("plugin:event|emit_to", { target: { kind: "Window", label: "main" }, event: name(), payload: payload() }))
  );
  $("#listen-custom").addEventListener("click", () => report(listen(name(), { kind: "Any" })));
  // A close-requested listener that names the window makes the shell keep the window open.
  $("#hold-close").addEventListener("click", (click) => {
    click.target.disabled = true;
    report(listen("shell://close-requested", { kind: "Window", label: "main" }));
  });
}

async function buildMenuBar() {
  const item = (text, id, extra) => ({ text, id, handler: makeChannel(id), ...extra });
  const [rid, id] = await invoke("plugin:menu|new", {
    kind: "Menu",
    options: {
      id: "explorer-menubar",
      items: [
        {
          text: "Explorer",
          id: "explorer-submenu",
          items: [
            item("Say hello", "say-hello", { accelerator: "CmdOrCtrl+Shift+H" }),
            item("Checked option", "checked-option", { checked: false, accelerator: "CmdOrCtrl+Shift+K" }),
            { item: "Separator" },
            { item: { About: null } },
          ],
        },
        { text: "Edit", id: "explorer-edit", items: [{ item: "Copy" }, { item: "Paste" }, { item: "SelectAll" }] },
      ],
    },
    handler: makeChannel("explorer-menubar"),
  });
  rememberMenuObject(rid, "Menu");
  await invoke("plugin:menu|set_as_window_menu", { rid, window: null });
  const items = await invoke("plugin:menu|items", { rid, kind: "Menu" });
  return { menubar: [rid, id], items };
}

let contextMenu = null;

async function buildContextMenu() {
  const [rid, id] = await invoke("plugin:menu|new", {
    kind: "Menu",
    options: {
      id: "explorer-context",
      items: [
        { text: "Context action", id: "context-action", accelerator: "CmdOrCtrl+Shift+A", handler: makeChannel("context-action") },
        { text: "Context check", id: "context-check", checked: true, handler: makeChannel("context-check") },
      ],
    },
    handler: makeChannel("explorer-context"),
  });
  contextMenu = rid;
  return { context: [rid, id], items: await invoke("plugin:menu|items", { rid, kind: "Menu" }) };
}

function setUpMenus() {
  const state = $("#menu-state");
  const run = (build) => () =>
    build().then(
      (result) => show(state, "ok", describe(result)),
      (error) => show(state, "error", typeof error === "string" ? error : describe(error))
    );
  $("#build-menubar").addEventListener("click", run(buildMenuBar));
  $("#build-context").addEventListener("click", run(buildContextMenu));
  $("#context-area").addEventListener("contextmenu", (event) => {
    if (contextMenu === null) return;
    event.preventDefault();
    // The menu's place is taken in the window's client area, where a menu bar may sit above the
    // web view: the pointer's place in the page is moved by the web view's own place there.
    invoke("plugin:webview|webview_position")
      .then((origin) =>
        invoke("plugin:menu|popup", {
          rid: contextMenu,
          kind: "Menu",
          window: null,
          at: {
            Logical: {
              x: origin.x / devicePixelRatio + event.clientX,
              y: origin.y / devicePixelRatio + event.clientY,
            },
          },
        })
      )
      .catch((error) => show(state, "error", describe(error)));
  });
}

async function start() {
  buildCommandList();
  const state = $("#bridge-state");
  if (!bridge) {
    show(state, "missing", "No bridge: open this page inside Veltrane built with this address as its frontend.");
    for (const button of document.querySelectorAll("button")) button.disabled = true;
    return;
  }
  setUpEvents();
  setUpMenus();
  const { currentWindow, currentWebview } = bridge.metadata;
  try {
    // Any-target listeners see the shell's events without holding the window open on close.
    for (const event of [...EXPLORER_SHELL_EVENTS, "explorer-ping"]) await listen(event, { kind: "Any" });
    show(state, "ready", `Bridge ready: window ${currentWindow.label}, web view ${currentWebview.label}`);
  } catch (error) {
    show(state, "error", `Listening for events failed: ${describe(error)}`);
  }
}

start();
