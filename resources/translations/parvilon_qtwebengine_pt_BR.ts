<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="pt_BR">
<context>
    <name>RenderViewContextMenuQt</name>
    <message>
        <source>Back</source>
        <translation>Voltar</translation>
    </message>
    <message>
        <source>Copy</source>
        <translation>Copiar</translation>
    </message>
    <message>
        <source>Copy image</source>
        <translation>Copiar imagem</translation>
    </message>
    <message>
        <source>Copy image address</source>
        <translation>Copiar endereço da imagem</translation>
    </message>
    <message>
        <source>Copy link address</source>
        <translation>Copiar endereço do link</translation>
    </message>
    <message>
        <source>Copy media address</source>
        <translation>Copiar endereço da mídia</translation>
    </message>
    <message>
        <source>Cut</source>
        <translation>Recortar</translation>
    </message>
    <message>
        <source>Exit full screen</source>
        <translation>Sair da tela cheia</translation>
    </message>
    <message>
        <source>Forward</source>
        <translation>Avançar</translation>
    </message>
    <message>
        <source>Inspect</source>
        <translation>Inspecionar</translation>
    </message>
    <message>
        <source>Loop</source>
        <translation>Repetir</translation>
    </message>
    <message>
        <source>Open link in new tab</source>
        <translation>Abrir link em nova guia</translation>
    </message>
    <message>
        <source>Open link in new window</source>
        <translation>Abrir link em nova janela</translation>
    </message>
    <message>
        <source>Paste</source>
        <translation>Colar</translation>
    </message>
    <message>
        <source>Paste and match style</source>
        <translation>Colar com o mesmo estilo</translation>
    </message>
    <message>
        <source>Redo</source>
        <translation>Refazer</translation>
    </message>
    <message>
        <source>Reload</source>
        <translation>Recarregar</translation>
    </message>
    <message>
        <source>Save image</source>
        <translation>Salvar imagem</translation>
    </message>
    <message>
        <source>Save link</source>
        <translation>Salvar link</translation>
    </message>
    <message>
        <source>Save media</source>
        <translation>Salvar mídia</translation>
    </message>
    <message>
        <source>Save page</source>
        <translation>Salvar página</translation>
    </message>
    <message>
        <source>Select all</source>
        <translation>Selecionar tudo</translation>
    </message>
    <message>
        <source>Show controls</source>
        <translation>Mostrar controles</translation>
    </message>
    <message>
        <source>Undo</source>
        <translation>Desfazer</translation>
    </message>
    <message>
        <source>View page source</source>
        <translation>Exibir código-fonte da página</translation>
    </message>
</context>
<context>
    <name>QWebEnginePage</name>
    <message>
        <source>&amp;Bold</source>
        <translation>&amp;Negrito</translation>
    </message>
    <message>
        <source>&amp;Indent</source>
        <translation>&amp;Aumentar recuo</translation>
    </message>
    <message>
        <source>&amp;Italic</source>
        <translation>&amp;Itálico</translation>
    </message>
    <message>
        <source>&amp;Outdent</source>
        <translation>Diminuir rec&amp;uo</translation>
    </message>
    <message>
        <source>&amp;Strikethrough</source>
        <translation>&amp;Tachado</translation>
    </message>
    <message>
        <source>&amp;Underline</source>
        <translation>&amp;Sublinhado</translation>
    </message>
    <message>
        <source>Align &amp;Center</source>
        <translation>&amp;Centralizar</translation>
    </message>
    <message>
        <source>Align &amp;Justified</source>
        <translation>&amp;Justificar</translation>
    </message>
    <message>
        <source>Align &amp;Left</source>
        <translation>Alinhar à &amp;esquerda</translation>
    </message>
    <message>
        <source>Align &amp;Right</source>
        <translation>Alinhar à &amp;direita</translation>
    </message>
    <message>
        <source>Are you sure you want to leave this page? Changes that you made may not be saved.</source>
        <translation>Tem certeza de que deseja sair desta página? As alterações feitas podem não ser salvas.</translation>
    </message>
    <message>
        <source>Close Page</source>
        <translation>Fechar página</translation>
    </message>
    <message>
        <source>Insert &amp;Ordered List</source>
        <translation>Inserir lista &amp;ordenada</translation>
    </message>
    <message>
        <source>Insert &amp;Unordered List</source>
        <translation>Inserir lista &amp;não ordenada</translation>
    </message>
    <message>
        <source>Open link in new background tab</source>
        <translation>Abrir link em nova guia em segundo plano</translation>
    </message>
    <message>
        <source>Open link in this window</source>
        <translation>Abrir link nesta janela</translation>
    </message>
    <message>
        <source>Reload and Bypass Cache</source>
        <translation>Recarregar sem o cache</translation>
    </message>
    <message>
        <source>Stop</source>
        <translation>Parar</translation>
    </message>
    <message>
        <source>Toggle Mute</source>
        <translation>Ativar ou desativar o som</translation>
    </message>
    <message>
        <source>Toggle Play/Pause</source>
        <translation>Reproduzir ou pausar</translation>
    </message>
    <message>
        <source>Unselect</source>
        <translation>Desfazer a seleção</translation>
    </message>
</context>
<context>
    <name>FilePickerController</name>
    <message>
        <source>Accepted types (%1)</source>
        <translation>Tipos aceitos (%1)</translation>
    </message>
</context>
<context>
    <name>QWebEngineView</name>
    <message>
        <source>Select folder to upload</source>
        <translation>Selecione a pasta a enviar</translation>
    </message>
</context>
<context>
    <name>WebContentsAdapter</name>
    <message>
        <source>HTTP-POST data can only be sent over HTTP(S) protocol</source>
        <translation>Os dados de HTTP-POST só podem ser enviados pelo protocolo HTTP(S)</translation>
    </message>
</context>
</TS>
