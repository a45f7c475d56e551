function leadsToThisPage(link) {
    return link.pathname === location.pathname.replace(/\/$/, '/index.html');
}

// The element of this page that a link points at, or null.
function linkTarget(link) {
    return leadsToThisPage(link) && link.hash ? document.getElementById(decodeURIComponent(link.hash.slice(1))) : null;
}
