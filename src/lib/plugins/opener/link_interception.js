// Run at the start of every page: a link that opens in a new window (or is clicked with Ctrl or Shift)
// goes to the system's default program through the opener, for web, mail and phone addresses only.
(function () {
  if (window.__pelmoraLinkInterception) return;
  window.__pelmoraLinkInterception = true;
  var opened = ['http:', 'https:', 'mailto:', 'tel:'];
  window.addEventListener('click', function (event) {
    if (event.defaultPrevented || event.button !== 0 || event.metaKey || event.altKey) return;
    var link = event.target && event.target.closest ? event.target.closest('a[href]') : null;
    if (!link) return;
    var url;
    try { url = new URL(link.href, document.baseURI); } catch (error) { return; }
    var newWindow = link.target === '_blank' || event.ctrlKey || event.shiftKey;
    if (!newWindow || opened.indexOf(url.protocol) < 0) return;
    event.preventDefault();
    fetch('pelmora-ipc://localhost/' + encodeURIComponent('plugin:opener|open_url'), {
      method: 'POST',
      headers: { 'Content-Type': 'application/json' },
      body: JSON.stringify({ url: url.href })
    }).catch(function (error) { console.error('[opener] could not open the link:', error); });
  });
})();
