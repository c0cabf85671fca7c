// The development chat page: sends the launcher's notifications and implements the functions the
// launcher calls, showing each effect on the page and recording it in the server's event log. The
// attendant's messages and requests arrive live from the service; what the attendant sends is
// shown as text only.
'use strict';

// The chat's name at the service, which keeps each chat's conversation apart.
const kChat = location.pathname + location.search;
const kRecordAddress = '/_page-log?chat=' + encodeURIComponent(kChat);

// Synchronous on purpose: when a function returns, its event is already in the log, also when
// the launcher closes the browser right after calling it.
function record(line) {
  try {
    const request = new XMLHttpRequest();
    request.open('POST', kRecordAddress, false);
    request.setRequestHeader('Content-Type', 'text/plain;charset=utf-8');
    request.send(line);
  } catch (error) {
    navigator.sendBeacon(kRecordAddress, line);
  }
}

function recordCall(name, args) {
  const shown = Array.from(args, (value) => value === undefined ? 'undefined' : JSON.stringify(value));
  record('page-call ' + name + '(' + shown.join(', ') + ')');
}

// Only the latest notice shows, over the top of the window; an alert stays until it is closed or
// another notice comes, any other fades after a while.
const kNoticeMs = 8000;

function showNotice(text, alert) {
  const notice = document.createElement('div');
  notice.className = alert ? 'notice alert' : 'notice';
  notice.setAttribute('role', alert ? 'alert' : 'status');
  const message = document.createElement('span');
  message.textContent = text;
  const close = document.createElement('button');
  close.type = 'button';
  close.textContent = '×';
  close.setAttribute('aria-label', 'Fechar aviso');
  close.addEventListener('click', () => notice.classList.add('dismissed'));
  notice.append(message, close);
  document.getElementById('notices').prepend(notice);
  if (!alert)
    setTimeout(() => notice.classList.add('dismissed'), kNoticeMs);
  return notice;
}

function addMessage(kind, text) {
  const item = document.createElement('li');
  item.className = kind;
  item.textContent = text;
  const list = document.getElementById('messages');
  list.append(item);
  list.parentElement.scrollTop = list.parentElement.scrollHeight;
  return item;
}

function sendNotification(text) {
  if (typeof external === 'object' && external !== null && typeof external.Notificar === 'function') {
    record('notify ' + text);
    external.Notificar(text);
  } else {
    record('notify-unavailable ' + text);
    showNotice('external.Notificar não existe: a página não está aberta no launcher. Não enviado: ' + text, true);
  }
}

function setButtons(selector, enabled) {
  document.querySelectorAll(selector).forEach((element) => { element.disabled = !enabled; });
}

// Functions the launcher calls.

function closeChat() {
  recordCall('closeChat', arguments);
  addMessage('system', 'Atendimento encerrado pelo cliente.');
  showNotice('O atendimento foi encerrado. Confirme a avaliação abaixo.');
  document.getElementById('rating').scrollIntoView();
}

function buildRemoteButton(options) {
  recordCall('buildRemoteButton', arguments);
  const area = document.getElementById('remote-buttons');
  area.replaceChildren();
  (Array.isArray(options) ? options : []).forEach((option) => {
    const button = document.createElement('button');
    button.type = 'button';
    button.className = 'btn remote-button';
    button.dataset.id = String(option.id);
    button.textContent = 'Conectar via ' + String(option.name);
    button.addEventListener('click', () => {
      const address = document.getElementById('attendant-address').value;
      sendNotification('ConnectRemoteAttendantListening|' + address + '|' + option.id);
    });
    area.append(button);
  });
  showNotice('Chamado aberto: o atendente pode pedir acesso remoto.');
}

function notifySendPrintScreen() {
  recordCall('notifySendPrintScreen', arguments);
  setButtons('.screenshot-button', false);
  addMessage('system', 'Enviando captura de tela...');
}

function notifySendFile() {
  recordCall('notifySendFile', arguments);
  setButtons('.fileinput-button', false);
  addMessage('system', 'Enviando arquivo...');
}

function enabledButton(selector) {
  recordCall('enabledButton', arguments);
  setButtons(selector, true);
}

function processfailSendFile() {
  recordCall('processfailSendFile', arguments);
  showNotice('O arquivo não foi enviado: tamanho acima de 10 MB ou tipo não permitido.', true);
}

function uploadFile(name, url) {
  recordCall('uploadFile', arguments);
  addMessage('client', 'Arquivo enviado: ').append(...uploadedFileNodes(name, url));
}

function notifyEvent(text, alert) {
  recordCall('notifyEvent', arguments);
  showNotice(String(text), alert === true);
}

function sendInteractionToAttendant(text) {
  recordCall('sendInteractionToAttendant', arguments);
  addMessage('client', 'Para o atendente: ' + String(text));
}

// The page itself.

const kNotifications = [
  'PrintScreenClient',
  'CloseChatWindow|Atendimento encerrado|O atendente encerrou o atendimento.|',
  'CloseChatWindowWithQuery|Deseja encerrar o atendimento?',
  'OnOpenCall',
  'ConnectRemoteAttendantListening|127.0.0.1:5500|real',
  'QueryClose|Deseja realmente sair do atendimento?|closeChat()',
  'CloseVNCConnection',
  'FileUploadClient|jpg;jpeg;png;gif;pdf;txt;doc;docx;xls;xlsx;zip',
  'OnReceiveMessage',
  'Refresh',
  'RedirectToBrowserAndClose',
];

function buildNotificationRows() {
  const rows = document.getElementById('notification-rows');
  kNotifications.forEach((text) => {
    const name = text.split('|')[0];
    const row = document.createElement('div');
    row.className = 'notification-row';
    const button = document.createElement('button');
    button.type = 'button';
    button.className = 'btn';
    button.dataset.notification = name;
    button.textContent = name;
    const input = document.createElement('input');
    input.value = text;
    input.setAttribute('aria-label', 'Texto de ' + name);
    button.addEventListener('click', () => sendNotification(input.value));
    row.append(button, input);
    rows.append(row);
  });
}

function showLoginData() {
  const parameters = new URLSearchParams(location.search);
  const greeting = document.getElementById('greeting');
  if (parameters.get('Name')) {
    greeting.textContent = 'Olá, ' + parameters.get('Name') + '!';
    if (parameters.get('Email')) {
      const email = document.createElement('small');
      email.textContent = parameters.get('Email');
      greeting.append(email);
    }
  }
  const list = document.getElementById('login-data');
  const add = (label, value) => {
    const term = document.createElement('dt');
    term.textContent = label;
    const data = document.createElement('dd');
    data.textContent = value;
    list.append(term, data);
  };
  const login = decodeURIComponent(location.pathname.replace(/^\/ChatWidget\/Login\/?/, ''));
  add(parameters.has('Name') ? 'Aplicativo' : 'Token', login);
  ['Name', 'Email', 'OrganizationCodeReference'].forEach((key) => {
    if (parameters.has(key))
      add(key, parameters.get(key));
  });
}

function showAttendantMessage(text) {
  addMessage('attendant', 'Atendente: ' + text);
  record('page-event attendant-message ' + text);
  sendNotification('OnReceiveMessage');
}

// The attendant's side, live: the stream resumes where it stopped after the service comes back.
function connectToAttendant() {
  followStream('/_chat/stream?chat=' + encodeURIComponent(kChat), document.getElementById('live-state'),
    'Conectado ao atendente.', (event) => {
      if (event.type === 'attendant-message' && event.history) {
        addMessage('attendant', 'Atendente: ' + String(event.text));
      } else if (event.type === 'attendant-message') {
        showAttendantMessage(String(event.text));
      } else if (event.type === 'request' && !event.history) {
        addMessage('system', String(event.label));
        sendNotification(String(event.notification));
      }
    });
}

document.addEventListener('DOMContentLoaded', () => {
  showLoginData();
  buildNotificationRows();
  document.getElementById('show-details').addEventListener('change', (event) => {
    document.body.classList.toggle('show-details', event.target.checked);
  });
  document.querySelectorAll('#toolbar [data-sends]').forEach((button) => {
    button.addEventListener('click', () => sendNotification(button.dataset.sends));
  });
  document.getElementById('attendant-message').addEventListener('click', () => {
    showAttendantMessage('Olá! Sou o atendente. Como posso ajudar?');
  });
  document.getElementById('message-form').addEventListener('submit', (event) => {
    event.preventDefault();
    const input = document.getElementById('message-text');
    const text = input.value.trim();
    if (text === '')
      return;
    input.value = '';
    addMessage('client', 'Você: ' + text);
    record('page-event client-message ' + text);
  });
  document.querySelector('.chat-widget-pz-btn-yes.btn-pz-confirm.btn-yes').addEventListener('click', () => {
    record('page-event rating-confirm clicked');
    document.getElementById('rating-state').textContent = 'Avaliação confirmada. Obrigado!';
  });
  addMessage('attendant', 'Atendente: Bem-vindo ao atendimento Parvilon.');
  record('page-load ' + location.pathname + location.search);
});

// After the page has loaded, so the open stream never holds its load back.
window.addEventListener('load', () => setTimeout(connectToAttendant, 0));
