#!/usr/bin/env python3
"""For bench/scale.sh: writes a wallet of n distinct four-letter codes, holding
1, 2, ..., n of them, a profile, and a curl config of the addresses vy asks;
prints the total the report must give. At 1000.5 USD a coin and 0.5 GBP a
USD, holding k is worth 2001k/4 GBP, so every worth and every partial sum, in
any order, is a multiple of 1/4 well below 2^53, which a double holds exactly.

    scale_inputs.py <holdings> <fiat base> <ticker base> <home> <curl config>
"""
import json, string, sys
holdings, fiat_base, ticker_base, home, urls = sys.argv[1:]
holdings = int(holdings)
letters = string.ascii_uppercase
codes = ["".join(letters[i // 26**p % 26] for p in (3, 2, 1, 0)) for i in range(holdings)]
with open(f"{home}/vy/wallet.json", "w") as wallet:
    json.dump({code: k for k, code in enumerate(codes, 1)}, wallet, separators=(",", ":"))
with open(f"{home}/vy/profile.json", "w") as profile:
    profile.write('{"name":"A","token":"bench-token","baseCurrency":"GBP"}')
with open(urls, "w") as config:
    config.write(f'url = "{fiat_base}/v3/latest?base_currency=USD&apikey=bench-token&currencies=GBP"\n'
                 'output = "/dev/null"\n')
    config.writelines(f'url = "{ticker_base}/api/ticker/{code}/USD"\noutput = "/dev/null"\n'
                      for code in codes)
quarters = 2001 * holdings * (holdings + 1) // 2
print(f"{quarters // 4}.{quarters % 4 * 25:02d}")
