jQuery(($) => {
    const MOBILE_WIDTH = 736;

    const nav = $('#nav');
    nav.find('li.toc_page').filter((_, item) => leadsToThisPage(item.firstElementChild)).addClass('current');
    nav.children('ul').dropotron({ canHover: browser.canHover });

    const toggle = $('<button id="menu-toggle" type="button">Menu</button>').prependTo(nav);
    const collapse = (collapsed) => {
        nav.toggleClass('collapsed', collapsed);
        toggle.attr('aria-expanded', !collapsed);
    };
    toggle.on('click', () => collapse(!nav.hasClass('collapsed')));
    breakpoints.on(MOBILE_WIDTH, collapse);

    const sectionLinks = $('#sidebar li.toc_section > a');
    sectionLinks.map((_, link) => linkTarget(link)).scrollex((heading) => {
        for (const link of sectionLinks.get())
            link.classList.toggle('active', linkTarget(link) === heading);
    });

    if (!browser.reducedMotion)
        $('a').scrolly();
    $('body').removeClass('is-preload');
});
