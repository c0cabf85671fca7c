// The attendant's page: every chat the service knows, live, and the attendant's requests. All that
// comes from a chat is shown as text only.
'use strict';

function decoded(text) {
  try {
    return decodeURIComponent(text);
  } catch (error) {
    return text;
  }
}

const chats = new Map(); // login address -> { items: [], connections: 0, unread: 0 }
let selected = decoded(location.hash.slice(1)) || null;
let instance = null;

function chatOf(key) {
  if (!chats.has(key))
    chats.set(key, { items: [], connections: 0, unread: 0 });
  return chats.get(key);
}

// A page function call recorded as `name(json, json)`: its name and arguments.
function parseCall(text) {
  const open = text.indexOf('(');
  if (open < 0 || !text.endsWith(')'))
    return null;
  try {
    return { name: text.slice(0, open), args: JSON.parse('[' + text.slice(open + 1, -1) + ']') };
  } catch (error) {
    return { name: text.slice(0, open), args: [] };
  }
}

const kCallNotes = {
  notifySendPrintScreen: 'O cliente está enviando uma captura de tela...',
  notifySendFile: 'O cliente está enviando um arquivo...',
  closeChat: 'O cliente recebeu a avaliação do atendimento.',
  buildRemoteButton: 'A janela do cliente ofereceu o acesso remoto.',
};

// What a chat page's record means for the attendant: [class, text or nodes], or null.
function describePageLine(line) {
  const space = line.indexOf(' ');
  const kind = space < 0 ? line : line.slice(0, space);
  const rest = space < 0 ? '' : line.slice(space + 1);
  if (kind === 'page-load')
    return ['note', 'Página do chat carregada.'];
  if (kind === 'notify')
    return ['detail', 'página → launcher: ' + rest];
  if (kind === 'notify-unavailable')
    return ['alert', 'A página não está no launcher; não foi enviado: ' + rest];
  if (kind === 'page-event') {
    if (rest.startsWith('client-message '))
      return ['client', 'Cliente: ' + rest.slice('client-message '.length)];
    if (rest === 'rating-confirm clicked')
      return ['client', 'O cliente confirmou a avaliação.'];
    return ['detail', line];
  }
  if (kind === 'page-call') {
    const call = parseCall(rest);
    if (call && call.name === 'uploadFile')
      return ['client', [document.createTextNode('Arquivo recebido: '), ...uploadedFileNodes(call.args[0], call.args[1])]];
    if (call && call.name === 'sendInteractionToAttendant')
      return ['client', 'Cliente: ' + String(call.args[0])];
    if (call && call.name === 'notifyEvent')
      return ['note', 'Aviso mostrado ao cliente: ' + String(call.args[0])];
    if (call && call.name === 'processfailSendFile')
      return ['alert', 'O arquivo do cliente foi recusado (tamanho ou tipo).'];
    if (call && kCallNotes[call.name])
      return ['note', kCallNotes[call.name]];
    return ['detail', line];
  }
  return ['detail', line];
}

function describe(event) {
  switch (event.type) {
  case 'connected': return ['note', 'Chat conectado.'];
  case 'disconnected': return ['note', 'Chat desconectado.'];
  case 'attendant-message': return ['attendant', 'Você: ' + String(event.text)];
  case 'request': return ['request', 'Pedido: ' + String(event.label) + ' (' + String(event.notification) + ')'];
  case 'page': return describePageLine(String(event.line));
  default: return null;
  }
}

function itemFor(event) {
  const described = describe(event);
  if (!described)
    return null;
  const item = document.createElement('li');
  item.className = described[0];
  if (typeof described[1] === 'string')
    item.textContent = described[1];
  else
    item.append(...described[1]);
  return item;
}

// A short name for a chat: the user's name and the login (application or token) it came with.
function chatLabel(key) {
  const query = key.indexOf('?');
  const login = decoded((query < 0 ? key : key.slice(0, query)).replace(/^\/ChatWidget\/Login\/?/, '')).split('&')[0];
  const name = query < 0 ? null : new URLSearchParams(key.slice(query + 1)).get('Name');
  return name ? name + ' (' + login + ')' : login || key;
}

function renderChatList() {
  const list = document.getElementById('chat-list');
  list.replaceChildren();
  document.getElementById('no-chats').hidden = chats.size > 0;
  chats.forEach((chat, key) => {
    const entry = document.createElement('li');
    const button = document.createElement('button');
    button.type = 'button';
    button.dataset.chat = key;
    button.className = (key === selected ? 'selected ' : '') + (chat.connections > 0 ? 'online' : 'offline') + (chat.unread ? ' unread' : '');
    button.title = key;
    button.textContent = chatLabel(key) + (chat.unread ? ' · ' + chat.unread + ' nova(s)' : '');
    button.addEventListener('click', () => select(key));
    entry.append(button);
    list.append(entry);
  });
}

function renderTranscript() {
  const transcript = document.getElementById('transcript');
  transcript.replaceChildren();
  const title = document.getElementById('chat-title');
  title.textContent = selected ? 'Chat de ' + chatLabel(selected) : 'Nenhum chat selecionado';
  title.title = selected || '';
  if (selected && chats.has(selected))
    chats.get(selected).items.forEach((item) => transcript.append(item));
  transcript.scrollTop = transcript.scrollHeight;
  document.querySelectorAll('#chat button, #chat input').forEach((control) => { control.disabled = !selected; });
}

function select(key) {
  selected = key;
  chatOf(key).unread = 0;
  history.replaceState(null, '', '#' + encodeURIComponent(key));
  renderChatList();
  renderTranscript();
}

function receive(event) {
  const chat = chatOf(String(event.chat));
  // A chat may be open in more than one page at a time.
  if (event.type === 'connected')
    chat.connections += 1;
  else if (event.type === 'disconnected')
    chat.connections = Math.max(0, chat.connections - 1);
  // Tells the service that the attendant has seen the chat end (a demo waits for it).
  if (event.type === 'disconnected' && chat.connections === 0)
    setTimeout(() => fetch('/_page-log', { method: 'POST', body: 'page-event attendant-saw-end ' + String(event.chat) })
      .catch(() => {}), 0);
  const item = itemFor(event);
  if (item) {
    chat.items.push(item);
    if (event.chat === selected) {
      const transcript = document.getElementById('transcript');
      transcript.append(item);
      transcript.scrollTop = transcript.scrollHeight;
    } else if (item.className === 'client') {
      chat.unread += 1;
    }
  }
  if (!selected)
    select(String(event.chat));
  else
    renderChatList();
}

function connect() {
  followStream('/_attendant/stream', document.getElementById('service-state'), 'Conectado ao serviço.', (event, id) => {
    const run = id.split('.')[0];
    if (run !== instance) {
      // A new run of the service starts with no chats.
      instance = run;
      chats.clear();
      renderChatList();
      renderTranscript();
    }
    receive(event);
  });
}

async function send(fields) {
  const state = document.getElementById('send-state');
  try {
    const answer = await fetch('/_attendant/send', { method: 'POST', body: new URLSearchParams({ chat: selected, ...fields }) });
    state.textContent = answer.ok ? '' : 'Não enviado: ' + (await answer.text());
  } catch (error) {
    state.textContent = 'Não enviado: o serviço não respondeu.';
  }
}

async function switchMode(name, mode) {
  const state = document.getElementById('switch-state');
  try {
    const answer = await fetch('/_control?' + name + '=' + encodeURIComponent(mode));
    state.textContent = (await answer.text()).trim();
  } catch (error) {
    state.textContent = 'O serviço não respondeu.';
  }
}

document.addEventListener('DOMContentLoaded', () => {
  document.getElementById('send-form').addEventListener('submit', (event) => {
    event.preventDefault();
    const input = document.getElementById('message-text');
    if (input.value.trim() === '')
      return;
    send({ action: 'message', text: input.value });
    input.value = '';
  });
  document.querySelectorAll('#actions [data-action]').forEach((button) => {
    button.addEventListener('click', () => {
      const fields = { action: button.dataset.action };
      button.parentElement.querySelectorAll('input[data-field]').forEach((input) => { fields[input.dataset.field] = input.value; });
      send(fields);
    });
  });
  ['login', 'upload'].forEach((name) => {
    document.getElementById(name + '-mode').addEventListener('change', (event) => switchMode(name, event.target.value));
  });
  document.getElementById('show-details').addEventListener('change', (event) => {
    document.getElementById('transcript').classList.toggle('details', event.target.checked);
  });
  renderChatList();
  renderTranscript();
  connect();
});
