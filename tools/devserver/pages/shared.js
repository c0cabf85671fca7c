// What the chat page and the attendant's page share: following the service's live streams, and
// showing an uploaded file from outside text without letting it become markup or a script link.
'use strict';

function isWebAddress(text) {
  try {
    const url = new URL(text, document.baseURI);
    return url.protocol === 'http:' || url.protocol === 'https:';
  } catch (error) {
    return false;
  }
}

// The service keeps a small picture of each picture it stored; an address elsewhere is shown
// as it is.
function thumbnailAddress(url) {
  const address = new URL(url, document.baseURI);
  const stored = /^\/files\/(\d+)\/[^/]+$/.exec(address.pathname);
  return stored ? address.origin + '/thumbnails/' + stored[1] + '.jpg' : address.href;
}

// A link to an uploaded file, and its thumbnail for an image; only web addresses are linked.
function uploadedFileNodes(name, url) {
  const link = document.createElement('a');
  link.className = 'uploaded-file';
  link.textContent = String(name);
  link.target = '_blank';
  if (!isWebAddress(url))
    return [link];
  link.href = url;
  if (!/\.(jpe?g|png|gif|bmp|webp)$/i.test(String(name)))
    return [link];
  const thumbnail = document.createElement('img');
  thumbnail.className = 'thumbnail';
  thumbnail.alt = String(name);
  thumbnail.src = thumbnailAddress(url);
  return [link, thumbnail];
}

// The browser resumes a lost stream by itself, sending the last id it saw; a stream it gave up on
// is opened again. `state` tells the person whether the page is connected.
function followStream(address, state, connectedText, onEvent) {
  const open = () => {
    const source = new EventSource(address);
    source.onopen = () => {
      state.textContent = connectedText;
      state.classList.remove('offline');
    };
    source.onerror = () => {
      state.textContent = 'Sem conexão com o serviço; tentando de novo...';
      state.classList.add('offline');
      if (source.readyState === EventSource.CLOSED)
        setTimeout(open, 2000);
    };
    source.onmessage = (message) => {
      let event;
      try {
        event = JSON.parse(message.data);
      } catch (error) {
        return;
      }
      onEvent(event, message.lastEventId);
    };
  };
  open();
}
